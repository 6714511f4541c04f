// The purchase quantity in the stock unit, and the enabling helpers of the ICMS tab.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace itens_teste;

TEST(ItensQuantidade, PurchaseQuantityBecomesStockUnitsAndFreesTheReleasedValues) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
    c.fixture.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", 100}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 12}});
    // A released ICMS value stays released on an item with an ICMS CST.
    const double chave = c.itemGravado({{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"QUANTIDADE_CONVERSAO", 1},
                                        {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"LIBERADO_VALOR_ICMS_NFE", 1}});
    c.abreItem(chave);
    auto& f = c.tela();
    ASSERT_TRUE(f.vCalculaQtdeEstoque);
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    ui::user::type(f, "DBEdit13", "2");
    f.Chamadas.clear();
    sai(f);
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
    digita(f, "DBEdit13", "2");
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

// The box "Imprime na OBS. dos Livros" in its group opens and closes the observation edits as the clerk
// clicks it.
TEST(ItensQuantidade, TheBookObservationBoxInItsGroupOpensAndClosesTheEdits) {
    CenarioItem c;
    const double chave = c.itemGravado({{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_ALIQUOTA_ICMS", 12},
                                        {"IMPRIME_OBS_CST_ICMS_NOTA", "020"}});
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreItem(chave);
    auto& f = c.tela();
    auto& caixa = f.Find<ui::DBCheckBox>("dbCheckImprimeObsLivros");
    EXPECT_EQ(caixa.Caption(), "Imprime na OBS. dos Livros");
    EXPECT_EQ(caixa.Parent(), &f.Find<ui::Control>("GPObsIcms"));
    ui::user::tab(f, "TS_ICMS");
    ASSERT_TRUE(caixa.Checked());
    ui::user::press(f, "dbCheckImprimeObsLivros");
    EXPECT_FALSE(f.Find<ui::Control>("edtObsAliquota").Enabled());
    EXPECT_EQ(c.campo("IMPRIME_OBS_ALIQUOTA_ICMS").AsFloat(), 0);
    ui::user::press(f, "dbCheckImprimeObsLivros");
    EXPECT_TRUE(f.Find<ui::Control>("edtObsAliquota").Enabled());
    EXPECT_TRUE(f.Find<ui::Control>("b_cst_obsicms").Enabled());
}

TEST(ItensQuantidade, StockRoomTakesTheHeadersNameOrStops) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreNovo();
    auto& f = c.tela();
    c.campo("CODIGO_MATERIAL").SetAsFloat(100);
    EXPECT_TRUE(digita(f, "DBEdit11", "5"));
    EXPECT_EQ(c.campo("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
    c.cabecalho.almoxarifadoRecusado = 6;
    EXPECT_FALSE(digita(f, "DBEdit11", "6"));
    EXPECT_EQ(f.ActiveControl(), f.DBEdit11);
    EXPECT_EQ(c.campo("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
    EXPECT_TRUE(digita(f, "DBEdit11", "0"));
    EXPECT_TRUE(c.campo("NOME_ALMOXARIFADO").IsNull());
    // F3 does nothing while the look-up button is off.
    f.b_almoxarifado->SetEnabled(false);
    tecla(f, "DBEdit11", "F3");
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

// An order delivered with the invoice is matched by number and year: an order item of the same number
// but another year is no part of it, neither for direct application nor for the size grid it passes on.
TEST(ItensQuantidade, TheDeliveredOrderIsMatchedByNumberAndYear) {
    CenarioItem c;
    const double chave = c.itemGravado({});
    c.fixture.row("KORVA_MAT.ORDEM_COMPRA_ENTREGUE", {{"ID_ORDEM_COMPRA_ENTREGUE", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                                      {"NUMERO_ORDEM_COMPRA", 7}, {"ANO_ORDEM_COMPRA", 2025}});
    auto itemCompra = [&](double id, double ano, double material) {
        c.fixture.row("KORVA_MAT.ITEM_COMPRA", {{"ID_ITEM_COMPRA", id}, {"NUMERO_ORDEM_COMPRA", 7}, {"ANO_ORDEM_COMPRA", ano},
                                                {"CODIGO_MATERIAL", material}, {"APROVADO", 1}});
        c.fixture.row("KORVA_MAT.ITEM_COMPRA_GRADE", {{"ID_ITEM_COMPRA_GRADE", id}, {"ID_ITEM_COMPRA", id}, {"T1", id},
                                                      {"T10", 2}, {"DESTINO", "CAMARA 2"}, {"TIPO", "P"}});
    };
    itemCompra(71, 2024, 100);
    itemCompra(72, 2025, 200);
    auto& f = c.tela();
    f.DetailGridBase::MainTable = &c.cabecalho.itens;
    c.cabecalho.itens.Locate("SEQUENCIAL_ITEM_ENTRADA", data::Variant(chave));
    EXPECT_FALSE(f.ExisteOrdemCompraEntregue(100, 1));
    f.Verifica_Insercao_Automatica();
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_GRADE").asInt(), 0);
    itemCompra(70, 2025, 100);
    EXPECT_TRUE(f.ExisteOrdemCompraEntregue(100, 1));
    f.Verifica_Insercao_Automatica();
    const db::ResultSet r = c.s().query(
        "SELECT SEQUENCIAL_ITEM_ENTRADA, T1, T10, DESTINO, TIPO, ID_ITEM_ENTRADA_GRADE FROM KORVA_MAT.ITEM_ENTRADA_GRADE");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), chave);
    EXPECT_EQ(r.rows[0][1].asDouble(), 70);
    EXPECT_EQ(r.rows[0][2].asDouble(), 2);
    EXPECT_EQ(r.rows[0][3].asString(), "CAMARA 2");
    EXPECT_EQ(r.rows[0][4].asString(), "P");
    EXPECT_FALSE(r.rows[0][5].isNull());
}

// A new unit leaves the purchase quantity as it was, yet the taxes follow the item again: ICMS, IPI and
// PIS/COFINS values are recomputed from their bases while no release box holds them.
TEST(ItensQuantidade, AUnitChangeRecomputesTheTaxes) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
    c.fixture.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", 100}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 12}});
    const double chave = c.itemGravado(
        {{"CODIGO_UNIDADE_MEDIDA", "UN"}, {"QUANTIDADE_CONVERSAO", 10}, {"VALOR_UNITARIO_ITEM", 100},
         {"VALOR_MERCADORIA", 1000}, {"VALOR_TOTAL", 1000}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
         {"SITUACAO_TRIBUTARIA_IPI", "50"}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"SITUACAO_TRIBUTARIA_COFINS", "50"},
         {"ICMS", 12}, {"IPI", 10}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
         {"BASE_CALCULO_ICMS", 1000}, {"BASE_CALCULO_IPI", 1000}, {"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000},
         {"VALOR_ICMS_NFE", 0}, {"VALOR_IPI_NFE", 0}, {"VALOR_PIS_NFE", 0}, {"VALOR_COFINS_NFE", 0}});
    c.abreItem(chave);
    auto& f = c.tela();
    digita(f, "DBLookupComboBox1", "CAIXA");
    EXPECT_EQ(c.campo("QUANTIDADE_UND").AsFloat(), 120);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 120);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), 16.5);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_COFINS_NFE").AsFloat(), 76);
}
