// The purchase quantity in the stock unit, and the enabling helpers of the ICMS tab.
#include <gtest/gtest.h>

#include "CenarioItem.h"

using namespace itens_teste;

TEST(ItensQuantidade, PurchaseQuantityBecomesStockUnitsAndFreesTheReleasedValues) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
    c.fixture.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", 100}, {"CODIGO_UNIDADE_MEDIDA", "CX"}, {"FATOR_CONVERSAO", 12}});
    const double chave = c.itemGravado({{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"QUANTIDADE_CONVERSAO", 1},
                                        {"LIBERADO_VALOR_ICMS_NFE", 1}});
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
