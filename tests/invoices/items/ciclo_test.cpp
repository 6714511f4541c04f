// Saving and closing an item, the direct-application and remittance-note checks.
#include <gtest/gtest.h>

#include "ValoresReais.h"

using namespace valores_reais;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

const char* const kSomaLocalizacao =
    "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade "
    "Compra do Item da Nota! Deseja continuar?";

// The clerk looks at the location grid of the asset tab: its footer shows the sum of the rows.
void olhaLocalizacoes(TF_Nota_Entrada_Detalhe_Item_Novo& d) {
    teste_digitacao::vaiPara(d, "cxGridLocalizacao");
    for (std::size_t i = 0; i < d.cxGridLocalizacao->Footer.size(); ++i) d.cxGridLocalizacao->FooterText(int(i));
}

}  // namespace

// The clerk ticks the contribution box of a stored item and names the service only: "Grava" refuses and
// stores nothing; with the tax type too the same save goes through the header's item query.
TEST(ItensCiclo, WithholdingWithoutTaxTypeSavesNothing) {
    CenarioItensReais k;
    notaDeItens(k);
    k.s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA,"
                  " PERMITIR_TODAS_CATEGORIAS, REINF_ALIQUOTA_PRINCIPAL) VALUES (2, 'INSS RETIDO', 1, 1, 1, 11)");
    item(k, 901, {{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 20},
                  {"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"ICMS_DIFERIDO", 100}, {"SITUACAO_TRIBUTARIA_PIS", "70"},
                  {"SITUACAO_TRIBUTARIA_COFINS", "70"}, {"PREV_POSSUI_CONTRIBUICAO", 0}});
    const auto guardado = [&](const char* coluna) {
        return k.s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901");
    };
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        teste_digitacao::clica(d, "chkPossuiContribuicao");
        teste_digitacao::escreve(d, "edtTipoServico", "100000031");
        k.c.agente.expectMessage(ui::mtWarning,
                                 "Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota "
                                 "de Entrada!",
                                 {mrOk}, mrOk);
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit);
        EXPECT_EQ(guardado("NVL(PREV_POSSUI_CONTRIBUICAO, 0)").asDouble(), 0);
        EXPECT_TRUE(guardado("CODIGO_TIPO_SERVICO").isNull());
        teste_digitacao::escreve(d, "edtTipoImposto", "2");
        ui::user::press(d, "B_Grava");
    });
    EXPECT_EQ(guardado("PREV_POSSUI_CONTRIBUICAO").asDouble(), 1);
    EXPECT_EQ(guardado("CODIGO_TIPO_IMPOSTO").asDouble(), 2);
    EXPECT_EQ(guardado("CODIGO_TIPO_SERVICO").asString(), "100000031");
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// "Sair" with lots that do not add up to the stock quantity is refused and the item stays in edit; once
// they add up the empty lot row goes before the save question.
TEST(ItensCiclo, BatchTotalUnlikeTheStockQuantityKeepsTheItemInEdit) {
    CenarioItensReais k;
    notaDeItens(k);
    materialComLote(k);
    item(k, 901, {{"UTILIZA_LOTE_VALIDADE", "S"}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10}});
    k.s().execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES"
                  " (1, 901, 7), (2, 901, 0)");
    int voltas = 0;
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        k.c.agente.expectMessage(ui::mtError, "Quantidade da Nota divergente da Quantidade do Lote!", {mrOk}, mrOk);
        outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            ++voltas;
            EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit);
            // A matching total lets it go on: the empty batch row goes, then the question.
            k.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 WHERE ID_LOTE_VALIDADE = 1");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {mrYes, mrNo, mrCancel}, mrCancel);
            outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo&) {
                ++voltas;
                EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE"), 1);
            });
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(d, "B_Sair");
    });
    EXPECT_EQ(voltas, 2);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The category asks for the cost distribution of its items and the service-order quantities of a
// direct application: No to the save question keeps the form open while the distribution's quantity
// differs from the item's, and closes it when the category asks for no service order.
TEST(ItensCiclo, NoWhileTheCostDistributionFailsKeepsTheFormOpen) {
    const char* const recusa =
        "A quantidade ( 10 ) da ordem de serviço na distribuição não confere com a \r\nquantidade do item ( 12 ) ! Por "
        "Favor verifique!";
    for (bool confere : {false, true}) {
        SCOPED_TRACE(confere ? "no service order asked" : "the service order's quantity differs");
        CenarioItensReais k;
        notaDeItens(k);
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1,"
                      " EXIGE_OS_MNT_APLICACAO_DIRETA = :E WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"E", confere ? 0 : 1}});
        // 12 units whose value the distribution holds, 10 of them on service orders.
        item(k, 901, {{"QUANTIDADE_UND", 12}, {"QUANTIDADE_CONVERSAO", 12}, {"VALOR_UNITARIO_ITEM", 100},
                      {"VALOR_MERCADORIA", 1200}, {"VALOR_TOTAL", 1200}});
        k.insereObjetoCusto(1, 1, 1200);
        k.s().execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET QUANTIDADE_OS_MANUTENCAO = 10");
        bool aberto = false;
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {mrYes, mrNo, mrCancel}, mrNo);
                if (!confere) {
                    k.c.agente.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
                    outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo&) {
                        aberto = true;
                        EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit);
                        // The clerk gives the distribution the item's quantity and leaves.
                        k.s().execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET QUANTIDADE_OS_MANUTENCAO = 12");
                    });
                }
                ui::user::press(d, "B_Sair");
            });
            EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Browse);
        });
        EXPECT_EQ(aberto, !confere);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

TEST(ItensCiclo, LocationRowsHandTheirCostObjectsToTheAssets) {
    CenarioItensReais k;
    notaDeItens(k);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    item(k, 901, {{"QUANTIDADE_UND", 3}, {"QUANTIDADE_CONVERSAO", 3}});
    for (int b = 1; b <= 3; ++b)
        k.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, SEQUENCIAL_ITEM_ENTRADA) VALUES (:B, 901)", {{"B", b}});
    // A row of no quantity first: it takes no asset, the next rows take theirs.
    const int linhas[][2] = {{30, 0}, {10, 2}, {20, 1}};
    int id = 1;
    for (const auto& l : linhas)
        k.s().execute("INSERT INTO KORVA_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO,"
                      " QUANTIDADE) VALUES (:I, 901, :O, :Q)",
                      {{"I", id++}, {"O", l[0]}, {"Q", l[1]}});
    auto objeto = [&](int bem) {
        return k.s().scalar("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_FIS.BEM WHERE ID_BEM = :B", {{"B", bem}}).asDouble();
    };
    bool voltou = false;
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(d.TS_ObjetoCusto->TabVisible);
        olhaLocalizacoes(d);
        // The closing hands the cost objects over before it asks; Cancel keeps the form.
        k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, mrCancel},
                                 mrCancel);
        outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo&) {
            voltou = true;
            EXPECT_EQ(objeto(1), 10);
            EXPECT_EQ(objeto(2), 10);
            EXPECT_EQ(objeto(3), 20);
        });
        ui::user::press(d, "B_Sair");
    });
    EXPECT_TRUE(voltou);
    EXPECT_EQ(objeto(1), 10);
    EXPECT_EQ(objeto(2), 10);
    EXPECT_EQ(objeto(3), 20);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The header's "Adiciona" opens the item form the module's registration gives it.
TEST(ItensCiclo, TheAreaInstallsTheItemForm) {
    CenarioItensReais k;
    notaDeItens(k);
    bool abriu = false;
    noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        abriu = true;
        EXPECT_EQ(d.ClassName(), "TF_Nota_Entrada_Detalhe_Item_Novo");
        EXPECT_EQ(f.F_Nota_Entrada_Detalhe_Item_Novo->Tela(), &d);
    });
    EXPECT_TRUE(abriu);
}

// "Grava" saves and then closes, and the closing asks for the asset locations' sum: No keeps the saved
// item's form open (and "Grava" pressed again only closes), Yes closes it.
TEST(ItensCiclo, GravaOnAnAssetItemSavesThenAsksForTheLocationsSumBeforeClosing) {
    CenarioItensReais k;
    notaDeItens(k);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    item(k, 901, {{"QUANTIDADE_UND", 3}, {"QUANTIDADE_CONVERSAO", 3}, {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 30}});
    int voltas = 0;
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(d.TS_ObjetoCusto->TabVisible);
        teste_digitacao::escreve(d, "DBEdit3", "11");
        k.c.agente.expectMessage(ui::mtConfirmation, kSomaLocalizacao, {mrYes, mrNo}, mrNo);
        outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            ++voltas;
            EXPECT_EQ(k.valorItem(901, "VALOR_UNITARIO_ITEM"), 11) << "saved before the closing asked";
            // A second "Grava" finds the row saved: it saves nothing and goes on to the close, which asks
            // again.
            k.c.agente.expectMessage(ui::mtConfirmation, kSomaLocalizacao, {mrYes, mrNo}, mrNo);
            outraVez(k, f, [&](TF_Nota_Entrada_Detalhe_Item_Novo& d) {
                ++voltas;
                EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
                // Leaving asks again, and nothing is left to save.
                k.c.agente.expectMessage(ui::mtConfirmation, kSomaLocalizacao, {mrYes, mrNo}, mrYes);
                ui::user::press(d, "B_Sair");
            });
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(d, "B_Grava");
    });
    EXPECT_EQ(voltas, 2);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
