// The purchase quantity in the stock unit, and the enabling helpers of the ICMS tab.
#include <gtest/gtest.h>

#include "ValoresReais.h"

using namespace valores_reais;
using ui::mrOk;

namespace {

// Material 1 comes also in boxes of 12.
void caixas(CenarioItensReais& k) {
    k.s().execute("INSERT INTO KORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'CAIXA')");
    k.s().execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO)"
                  " VALUES (1, 'CX', 12)");
}

}  // namespace

TEST(ItensQuantidade, PurchaseQuantityBecomesStockUnitsAndFreesTheReleasedValues) {
    CenarioItensReais k;
    notaDeItens(k);
    caixas(k);
    // A released ICMS value stays released on an item with an ICMS CST.
    item(k, 901, {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"QUANTIDADE_CONVERSAO", 1}, {"QUANTIDADE_UND", 12},
                          {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"LIBERADO_VALOR_ICMS_NFE", 1}});
    // An item in the material's own unit, which has no conversion row.
    item(k, 902, {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE_CONVERSAO", 1}, {"QUANTIDADE_UND", 1}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
    modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(d.vCalculaQtdeEstoque);
        ASSERT_TRUE(d.cbLiberaIcms->Checked());
        ui::user::type(d, "DBEdit13", "2");
        const std::size_t antes = d.Chamadas.size();
        teste_digitacao::sai(d);
        EXPECT_EQ(campo(f, "QUANTIDADE_UND").AsFloat(), 24);
        EXPECT_EQ(d.quantidade_Old, 2);
        EXPECT_FALSE(d.cbLiberaIcms->Checked());
        const std::vector<std::string> ch(d.Chamadas.begin() + long(antes), d.Chamadas.end());
        ASSERT_GE(ch.size(), 3u);
        EXPECT_EQ(ch[0], "Valor_Total_Item");
        EXPECT_EQ(ch[1], "Valor_Unitario");
        EXPECT_EQ(ch[2], "Valor_Total");
        EXPECT_EQ(ch.back(), "verifica_situacao");
    });
    // The material's own unit counts one to one.
    modifica(k, f, 902, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        teste_digitacao::escreve(d, "DBEdit13", "2");
        EXPECT_EQ(campo(f, "QUANTIDADE_UND").AsFloat(), 2);
    });
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The ICMS stated on the NF-e is open as the kind of taxation of the item's ICMS code allows it (no code,
// none given, taxed, exempt), and never on a closed or cancelled invoice.
TEST(ItensQuantidade, IcmsOnTheNfeFollowsTheModeAndTheStatus) {
    struct Caso {
        const char* situacao;
        const char* cst;  // empty: no ICMS CST yet
        bool habilitado;
    };
    for (const Caso& c : {Caso{"A", "", false}, Caso{"A", "041", true}, Caso{"A", "000", false}, Caso{"A", "040", true},
                          Caso{"F", "041", false}, Caso{"C", "040", false}}) {
        SCOPED_TRACE(std::string(c.situacao) + " '" + c.cst + "'");
        CenarioItensReais k;
        notaDeItens(k);
        // 040 exempts, 041 names no kind of taxation.
        k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
                      " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 'ISENTA', 2, 0, 0, 0),"
                      " ('041', 'NAO TRIBUTADA', NULL, 0, 0, 0)");
        nota(k, {{"SITUACAO", c.situacao}});
        const db::Value tipo = !*c.cst ? db::Value()
                                       : k.s().scalar("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                                      " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                                      {{"C", c.cst}});
        item(k, 901, {{"CODIGO_SITUACAO_TRIBUTARIA", *c.cst ? db::Value(c.cst) : db::Value()}, {"CODIGO_TIPO_TRIBUTACAO", tipo}});
        bool abriu = false;
        noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            abriu = true;
            EXPECT_EQ(d.Edt_ValorIcmsDestacadoNfe->Enabled(), c.habilitado);
            EXPECT_EQ(d.Edt_ValorIcmsDestacadoNfe->ReadOnly, !c.habilitado);
            EXPECT_EQ(d.Edt_ValorIcmsDestacadoNfe->Color_, c.habilitado ? ui::clWindow : ui::clMenu);
        });
        EXPECT_TRUE(abriu);
    }
}

TEST(ItensQuantidade, BookObservationsOffClearTheirValues) {
    CenarioItensReais k;
    notaDeItens(k);
    item(k, 901, {{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_ALIQUOTA_ICMS", 12}, {"IMPRIME_OBS_CST_ICMS_NOTA", "020"}});
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(d.dbCheckImprimeObsLivros->Checked());
        teste_digitacao::clica(d, "dbCheckImprimeObsLivros");
        EXPECT_FALSE(d.edtObsAliquota->Enabled());
        EXPECT_EQ(d.edtObsAliquota->Color_, ui::clMenu);
        EXPECT_EQ(campo(f, "IMPRIME_OBS_ALIQUOTA_ICMS").AsFloat(), 0);
        EXPECT_EQ(campo(f, "IMPRIME_OBS_LIVROS").AsFloat(), 0);
        EXPECT_TRUE(campo(f, "IMPRIME_OBS_CST_ICMS_NOTA").IsNull());
        teste_digitacao::clica(d, "dbCheckImprimeObsLivros");
        EXPECT_TRUE(d.b_cst_obsicms->Enabled());
        EXPECT_EQ(d.edtObsValor->Color_, ui::clWindow);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The box "Imprime na OBS. dos Livros" in its group opens and closes the observation edits as the clerk
// clicks it.
TEST(ItensQuantidade, TheBookObservationBoxInItsGroupOpensAndClosesTheEdits) {
    CenarioItensReais k;
    notaDeItens(k);
    item(k, 901, {{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_ALIQUOTA_ICMS", 12}, {"IMPRIME_OBS_CST_ICMS_NOTA", "020"}});
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        auto& caixa = d.Find<ui::DBCheckBox>("dbCheckImprimeObsLivros");
        EXPECT_EQ(caixa.Caption(), "Imprime na OBS. dos Livros");
        EXPECT_EQ(caixa.Parent(), &d.Find<ui::Control>("GPObsIcms"));
        ui::user::tab(d, "TS_ICMS");
        ASSERT_TRUE(caixa.Checked());
        ui::user::press(d, "dbCheckImprimeObsLivros");
        EXPECT_FALSE(d.Find<ui::Control>("edtObsAliquota").Enabled());
        EXPECT_EQ(campo(f, "IMPRIME_OBS_ALIQUOTA_ICMS").AsFloat(), 0);
        ui::user::press(d, "dbCheckImprimeObsLivros");
        EXPECT_TRUE(d.Find<ui::Control>("edtObsAliquota").Enabled());
        EXPECT_TRUE(d.Find<ui::Control>("b_cst_obsicms").Enabled());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The header names the stock room or refuses it (stock room 2 holds material 1 deactivated); a stored
// item's stock room and its look-up are closed.
TEST(ItensQuantidade, StockRoomTakesTheHeadersNameOrStops) {
    CenarioItensReais k;
    notaDeItens(k);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        adiciona(k, f, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            teste_digitacao::escreve(d, "DBEdit1", "1");
            EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit11", "1"));
            EXPECT_EQ(campo(f, "NOME_ALMOXARIFADO").AsString(), "CENTRAL");
            k.c.agente.expectMessage(ui::mtError,
                                     "Operação não permitida! Almoxarifado 2 desativado para o Material 1! Verifique o "
                                     "cadastro de Materiais!",
                                     {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::escreve(d, "DBEdit11", "2"));
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            EXPECT_EQ(d.ActiveControl(), d.DBEdit11);
            EXPECT_EQ(campo(f, "NOME_ALMOXARIFADO").AsString(), "CENTRAL");
            EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit11", "0"));
            EXPECT_TRUE(campo(f, "NOME_ALMOXARIFADO").IsNull());
        });
    });
    item(k, 901);
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        EXPECT_FALSE(ui::user::reachable(d.DBEdit11));
        EXPECT_FALSE(ui::user::reachable(d.b_almoxarifado));
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

TEST(ItensQuantidade, LookUpsAroundTheMaterial) {
    CenarioItensReais k;
    notaDeItens(k);
    // The category distributes the item's cost and names the equipment; material 1 is of group 3 and
    // family 4.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1, INFORMAR_EQUIPAMENTO_ITEM = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_GRUPO = 3, CODIGO_FAMILIA = 4 WHERE CODIGO_MATERIAL = 1");
    k.s().execute("INSERT INTO KORVA_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, ALIQUOTA)"
                  " VALUES (1102, 3, 1.65)");
    k.s().execute("INSERT INTO KORVA_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA,"
                  " ALIQUOTA) VALUES (1102, 4, 2, 7.6)");
    // The form works the difference out of the two rates when it shows the item.
    item(k, 901, {{"DIFERENCIAL_ALIQUOTA", 6}, {"ALIQUOTA_ICMS_INTERNO", 18}, {"ALIQUOTA_ESTADO_ORIGEM", 12}});
    item(k, 902, {{"DIFERENCIAL_ALIQUOTA", 0}, {"ALIQUOTA_ICMS_INTERNO", 12}, {"ALIQUOTA_ESTADO_ORIGEM", 12}});
    // The fuel quantity and the odometer of the distribution show only for a fuel material.
    const auto colunasDeFrota = [](TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ui::user::tab(d, "TabSheet2");
        const auto& c = d.cxGridDistribuicaoDBTableView1->Columns;
        EXPECT_EQ(c[6].Visible, c[7].Visible);
        return c[6].Visible;
    };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_FALSE(colunasDeFrota(d));
            // Without the company's parameter nothing marks the rate difference's credit.
            EXPECT_EQ(campo(f, "CREDITA_DIFERENCIAL_ALIQUOTA").AsFloat(), 0);
            // The observation rate is asked only inside the PIS/COFINS rate look-up the header runs as it
            // posts an item of presumed credit: the look-up is checked as it stands.
            EXPECT_EQ(d.BuscaAliquotaObservacaoImposto(3, 1102, 1), 1.65);  // a rate of no company serves every company
            EXPECT_EQ(d.BuscaAliquotaObservacaoImposto(4, 1102, 1), 0);
            EXPECT_EQ(d.BuscaAliquotaObservacaoImposto(4, 1102, 2), 7.6);
        });
    });
    k.s().execute("INSERT INTO KORVA_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_GRUPO_COMBUSTIVEL, CODIGO_FAMILIA_COMBUSTIVEL)"
                  " VALUES (1, 3, 4)");
    k.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, MARCAR_AUTO_NOTA_ENTRADA_DIFAL) VALUES (1, 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_TRUE(colunasDeFrota(d));
            EXPECT_TRUE(d.cbxDifAliquota->Checked());
        });
        modifica(k, f, 902, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_FALSE(d.cbxDifAliquota->Checked()) << "no difference of rates";
        });
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// An order delivered with the invoice is matched by number and year: an order item of the same number
// but another year is no part of it, neither for direct application (a material of its own direct
// application fixes the item's box unless an order of it came with the invoice) nor for the size grid
// it passes on.
TEST(ItensQuantidade, TheDeliveredOrderIsMatchedByNumberAndYear) {
    CenarioItensReais k;
    notaDeItens(k);
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = 'M', APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 1");
    item(k, 901, {{"APLICACAO_DIRETA", 0}});
    k.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA,"
                  " NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES (1, 1, 7, 2025)");
    auto itemCompra = [&](double id, double ano, double material) {
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                      " APROVADO) VALUES (:I, 7, :A, :M, 1)",
                      {{"I", id}, {"A", ano}, {"M", material}});
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, T1, T10, DESTINO, TIPO)"
                      " VALUES (:I, :I, :I, 2, 'CAMARA 2', 'P')",
                      {{"I", id}});
    };
    itemCompra(71, 2024, 1);
    itemCompra(72, 2025, 2);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_FALSE(d.DBCheckBoxAplicacaoDireta->Enabled()) << "no order of the material came with the invoice";
            EXPECT_EQ(campo(f, "APLICACAO_DIRETA").AsFloat(), 1);
            // Nothing of the form copies the order's size grid (no control runs it): the copy is checked as
            // it stands, on the item the header opened.
            d.Verifica_Insercao_Automatica();
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_GRADE"), 0);
        });
        itemCompra(70, 2025, 1);
        modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_TRUE(d.DBCheckBoxAplicacaoDireta->Enabled()) << "the material's order came with the invoice";
            EXPECT_EQ(campo(f, "APLICACAO_DIRETA").AsFloat(), 0);
            d.Verifica_Insercao_Automatica();
        });
    });
    const db::ResultSet r = k.s().query(
        "SELECT SEQUENCIAL_ITEM_ENTRADA, T1, T10, DESTINO, TIPO, ID_ITEM_ENTRADA_GRADE FROM KORVA_MAT.ITEM_ENTRADA_GRADE");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 901);
    EXPECT_EQ(r.rows[0][1].asDouble(), 70);
    EXPECT_EQ(r.rows[0][2].asDouble(), 2);
    EXPECT_EQ(r.rows[0][3].asString(), "CAMARA 2");
    EXPECT_EQ(r.rows[0][4].asString(), "P");
    EXPECT_FALSE(r.rows[0][5].isNull());
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// A new unit leaves the purchase quantity as it was, yet the taxes follow the item again: ICMS, IPI and
// PIS/COFINS values are recomputed from their bases while no release box holds them.
TEST(ItensQuantidade, AUnitChangeRecomputesTheTaxes) {
    CenarioItensReais k;
    notaDeItens(k);
    caixas(k);
    item(k, 901,
         {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE_CONVERSAO", 10}, {"QUANTIDADE_UND", 10},
                  {"VALOR_UNITARIO_ITEM", 100}, {"VALOR_MERCADORIA", 1000}, {"VALOR_TOTAL", 1000},
                  {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"}, {"SITUACAO_TRIBUTARIA_PIS", "50"},
                  {"SITUACAO_TRIBUTARIA_COFINS", "50"}, {"ICMS", 12}, {"IPI", 10}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
                  {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"BASE_CALCULO_ICMS", 1000}, {"BASE_CALCULO_IPI", 1000},
                  {"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000}, {"VALOR_ICMS_NFE", 0}, {"VALOR_IPI_NFE", 0},
                  {"VALOR_PIS_NFE", 0}, {"VALOR_COFINS_NFE", 0}});
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        teste_digitacao::escreve(d, "DBLookupComboBox1", "CAIXA");
        EXPECT_EQ(campo(f, "QUANTIDADE_UND").AsFloat(), 120);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_ICMS_NFE").AsFloat(), 120);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_IPI_NFE").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_PIS_NFE").AsFloat(), 16.5);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_COFINS_NFE").AsFloat(), 76);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}
