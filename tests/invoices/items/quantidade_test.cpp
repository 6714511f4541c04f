// The purchase quantity in the stock unit, and the enabling helpers of the ICMS tab.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "platform/ui/Abort.h"

using namespace itens_teste;

TEST(ItensQuantidade, PurchaseQuantityBecomesStockUnitsAndFreesTheReleasedValues) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
    c.fixture.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", 100}, {"CODIGO_UNIDADE_MEDIDA", "CX"}, {"FATOR_CONVERSAO", 12}});
    // A released ICMS value stays released on an item with an ICMS CST.
    const double chave = c.itemGravado({{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"QUANTIDADE_CONVERSAO", 1},
                                        {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"LIBERADO_VALOR_ICMS_NFE", 1}});
    c.abreItem(chave);
    auto& f = c.tela();
    ASSERT_TRUE(f.vCalculaQtdeEstoque);
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    c.campo("QUANTIDADE_CONVERSAO").SetAsFloat(2);
    f.Chamadas.clear();
    f.DBEdit13Exit();
    EXPECT_EQ(c.campo("QUANTIDADE_UND").AsFloat(), 24);
    EXPECT_EQ(f.quantidade_Old, 2);
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    const auto& ch = f.Chamadas;
    ASSERT_GE(ch.size(), 3u);
    EXPECT_EQ(ch[0], "Valor_Total_Item");
    EXPECT_EQ(ch[1], "Valor_Unitario");
    EXPECT_EQ(ch[2], "Valor_Total");
    EXPECT_EQ(ch.back(), "verifica_situacao");
    // The material's own unit counts one to one.
    c.campo("CODIGO_UNIDADE_MEDIDA").SetAsString("UN");
    f.DBEdit13Exit();
    EXPECT_EQ(c.campo("QUANTIDADE_UND").AsFloat(), 2);
}

TEST(ItensQuantidade, IcmsOnTheNfeFollowsTheModeAndTheStatus) {
    struct Caso {
        const char* situacao;
        int modo;
        bool habilitado;
    };
    for (const Caso& k : {Caso{"A", -1, false}, Caso{"A", 0, true}, Caso{"A", 1, false}, Caso{"A", 2, true},
                          Caso{"F", 0, false}, Caso{"C", 2, false}}) {
        CenarioItem c;
        c.nota({{"SITUACAO", k.situacao}});
        auto& f = c.tela();
        f.DetailGridBase::MainTable = &c.cabecalho.itens;
        f.HabilitaIcmsDestacadoNfe(k.modo);
        EXPECT_EQ(f.Edt_ValorIcmsDestacadoNfe->Enabled(), k.habilitado) << k.situacao << k.modo;
        EXPECT_EQ(f.Edt_ValorIcmsDestacadoNfe->ReadOnly, !k.habilitado);
        EXPECT_EQ(f.Edt_ValorIcmsDestacadoNfe->Color_, k.habilitado ? ui::clWindow : ui::clMenu);
    }
}

TEST(ItensQuantidade, BookObservationsOffClearTheirValues) {
    CenarioItem c;
    const double chave = c.itemGravado({{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_ALIQUOTA_ICMS", 12},
                                        {"IMPRIME_OBS_CST_ICMS_NOTA", "020"}});
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreItem(chave);
    auto& f = c.tela();
    f.HabilitaObservacaoLivros(false);
    EXPECT_FALSE(f.edtObsAliquota->Enabled());
    EXPECT_EQ(f.edtObsAliquota->Color_, ui::clMenu);
    EXPECT_EQ(c.campo("IMPRIME_OBS_ALIQUOTA_ICMS").AsFloat(), 0);
    EXPECT_EQ(c.campo("IMPRIME_OBS_LIVROS").AsFloat(), 0);
    EXPECT_TRUE(c.campo("IMPRIME_OBS_CST_ICMS_NOTA").IsNull());
    f.HabilitaObservacaoLivros(true);
    EXPECT_TRUE(f.b_cst_obsicms->Enabled());
    EXPECT_EQ(f.edtObsValor->Color_, ui::clWindow);
}

TEST(ItensQuantidade, StockRoomTakesTheHeadersNameOrStops) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreNovo();
    auto& f = c.tela();
    c.campo("CODIGO_MATERIAL").SetAsFloat(100);
    c.campo("CODIGO_ALMOXARIFADO").SetAsFloat(5);
    f.DBEdit11Exit();
    EXPECT_EQ(c.campo("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
    c.cabecalho.almoxarifadoRecusado = 6;
    c.campo("CODIGO_ALMOXARIFADO").SetAsFloat(6);
    EXPECT_THROW(f.DBEdit11Exit(), ui::EAbort);
    EXPECT_EQ(c.campo("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
    c.campo("CODIGO_ALMOXARIFADO").SetAsFloat(0);
    f.DBEdit11Exit();
    EXPECT_TRUE(c.campo("NOME_ALMOXARIFADO").IsNull());
    // F3 does nothing while the look-up button is off.
    f.b_almoxarifado->SetEnabled(false);
    int tecla = 114;
    f.DBEdit11->OnKeyDown(f.DBEdit11, tecla, 0);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensQuantidade, LookUpsAroundTheMaterial) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_GRUPO = 3, CODIGO_FAMILIA = 4 WHERE CODIGO_MATERIAL = 100");
    c.fixture.row("KORVA_MAT.OBSERVACAO_IMPOSTO",
                  {{"SEQUENCIAL_NATUREZA_OPERACAO", 1102}, {"CODIGO_TIPO_IMPOSTO", 3}, {"ALIQUOTA", 1.65}});
    c.fixture.row("KORVA_MAT.OBSERVACAO_IMPOSTO", {{"SEQUENCIAL_NATUREZA_OPERACAO", 1102}, {"CODIGO_TIPO_IMPOSTO", 4},
                                                   {"CODIGO_EMPRESA", 2}, {"ALIQUOTA", 7.6}});
    // The form works the difference out of the two rates when it shows the item.
    const double chave =
        c.itemGravado({{"DIFERENCIAL_ALIQUOTA", 6}, {"ALIQUOTA_ICMS_INTERNO", 18}, {"ALIQUOTA_ESTADO_ORIGEM", 12}});
    c.abreItem(chave);
    auto& f = c.tela();
    EXPECT_FALSE(f.MaterialFamiliaCombustivel());
    c.fixture.row("KORVA_FRO.PARAMETRO_EMPRESA",
                  {{"CODIGO_EMPRESA", 1}, {"CODIGO_GRUPO_COMBUSTIVEL", 3}, {"CODIGO_FAMILIA_COMBUSTIVEL", 4}});
    EXPECT_TRUE(f.MaterialFamiliaCombustivel());
    EXPECT_EQ(f.BuscaAliquotaObservacaoImposto(3, 1102, 1), 1.65);  // a rate of no company serves every company
    EXPECT_EQ(f.BuscaAliquotaObservacaoImposto(4, 1102, 1), 0);
    EXPECT_EQ(f.BuscaAliquotaObservacaoImposto(4, 1102, 2), 7.6);
    EXPECT_FALSE(f.MarcaDifalAutomatico(1));
    f.MarcaCreditoDifal();
    EXPECT_EQ(c.campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsFloat(), 0);
    c.fixture.row("KORVA_MAT.PARAMETRO_MATERIAIS", {{"CODIGO_EMPRESA", 1}, {"MARCAR_AUTO_NOTA_ENTRADA_DIFAL", 1}});
    f.MarcaCreditoDifal();
    EXPECT_TRUE(f.cbxDifAliquota->Checked());
    c.campo("DIFERENCIAL_ALIQUOTA").SetAsFloat(0);
    f.MarcaCreditoDifal();
    EXPECT_FALSE(f.cbxDifAliquota->Checked());
}
