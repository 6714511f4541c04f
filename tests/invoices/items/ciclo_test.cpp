// Saving and closing an item, the direct-application and remittance-note checks.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "platform/ui/Abort.h"

using namespace itens_teste;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;

TEST(ItensCiclo, WithholdingWithoutTaxTypeSavesNothing) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreNovo();
    c.campo("CODIGO_MATERIAL").SetAsFloat(100);
    c.campo("PREV_POSSUI_CONTRIBUICAO").SetAsFloat(1);
    c.campo("CODIGO_TIPO_SERVICO").SetAsFloat(3);
    c.agente.expectMessage(ui::mtWarning,
                           "Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de "
                           "Entrada!",
                           {mrOk}, mrOk);
    aperta(c.tela(), "B_Grava");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Insert);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 0);
    // With both types the same save goes through the header's item query and its update object.
    c.campo("CODIGO_TIPO_IMPOSTO").SetAsFloat(2);
    aperta(c.tela(), "B_Grava");
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 1);
}

TEST(ItensCiclo, BatchTotalUnlikeTheStockQuantityKeepsTheItemInEdit) {
    CenarioItem c;
    const double chave = c.itemGravado({{"UTILIZA_LOTE_VALIDADE", "S"}, {"QUANTIDADE_UND", 10}});
    c.fixture.row("KORVA_MAT.LOTE_VALIDADE", {{"ID_LOTE_VALIDADE", 1}, {"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE", 7}});
    c.fixture.row("KORVA_MAT.LOTE_VALIDADE", {{"ID_LOTE_VALIDADE", 2}, {"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE", 0}});
    c.abreItem(chave);
    c.cabecalho.itens.Post();
    c.agente.expectMessage(ui::mtError, "Quantidade da Nota divergente da Quantidade do Lote!", {mrOk}, mrOk);
    ui::CloseAction a = ui::caHide;
    c.tela().FormClose(&c.tela(), a);
    EXPECT_EQ(a, ui::caNone);
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    // A matching total lets it go on: the empty batch row goes, then the question.
    c.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 WHERE ID_LOTE_VALIDADE = 1");
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, mrNo, mrCancel},
                           mrCancel);
    a = ui::caHide;
    c.tela().FormClose(&c.tela(), a);
    EXPECT_EQ(a, ui::caNone);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE").asDouble(), 1);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensCiclo, NoWhileTheCostDistributionFailsKeepsTheFormOpen) {
    for (bool confere : {false, true}) {
        CenarioItem c;
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
        const double chave = c.itemGravado({});
        c.abreItem(chave);
        c.campo("QUANTIDADE_CONVERSAO").SetAsFloat(12);
        c.cabecalho.rateioConfere = confere;
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                               {ui::mrYes, mrNo, mrCancel}, mrNo);
        ui::CloseAction a = ui::caHide;
        c.tela().FormClose(&c.tela(), a);
        EXPECT_EQ(a, confere ? ui::caHide : ui::caNone);
        EXPECT_EQ(c.cabecalho.itens.State(), confere ? data::DataSetState::Browse : data::DataSetState::Edit);
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(ItensCiclo, LocationRowsHandTheirCostObjectsToTheAssets) {
    CenarioItem c;
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'");
    const double chave = c.itemGravado({{"QUANTIDADE_CONVERSAO", 3}});
    for (int b = 1; b <= 3; ++b) c.fixture.row("KORVA_FIS.BEM", {{"ID_BEM", b}, {"SEQUENCIAL_ITEM_ENTRADA", chave}});
    // A row of no quantity first: it takes no asset, the next rows take theirs.
    const int linhas[][2] = {{30, 0}, {10, 2}, {20, 1}};
    int id = 1;
    for (const auto& l : linhas)
        c.fixture.row("KORVA_FIS.LOCALIZACAO_BEM", {{"ID_LOCALIZACAO_BEM", id++},
                                                    {"SEQUENCIAL_ITEM_ENTRADA", chave},
                                                    {"CODIGO_OBJETO_CUSTO", l[0]},
                                                    {"QUANTIDADE", l[1]}});
    c.abreItem(chave);
    ASSERT_TRUE(c.tela().TS_ObjetoCusto->TabVisible);
    c.tela().qtde_objeto = 3;
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, mrNo, mrCancel},
                           mrCancel);
    ui::CloseAction a = ui::caHide;
    c.tela().FormClose(&c.tela(), a);
    auto objeto = [&](int bem) {
        return c.s().scalar("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_FIS.BEM WHERE ID_BEM = :B", {{"B", bem}}).asDouble();
    };
    EXPECT_EQ(objeto(1), 10);
    EXPECT_EQ(objeto(2), 10);
    EXPECT_EQ(objeto(3), 20);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensCiclo, TheAreaInstallsTheItemForm) {
    CenarioItem c;
    invoices::RegistraArea();
    auto f = invoices::CriaFormularioItem(c.cabecalho);
    EXPECT_NE(dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo*>(f.get()), nullptr);
    EXPECT_EQ(f->Tela()->ClassName(), "TF_Nota_Entrada_Detalhe_Item_Novo");
    invoices::InstalaFabricaFormularioItem({});
}

// "Grava" saves and then closes, and the closing asks for the asset locations' sum: No keeps the saved
// item's form open (and "Grava" pressed again only closes), Yes closes it.
TEST(ItensCiclo, GravaOnAnAssetItemSavesThenAsksForTheLocationsSumBeforeClosing) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'");
    const double chave = c.itemGravado({{"QUANTIDADE_CONVERSAO", 3}, {"DETALHES", "ANTES"}});
    c.abreItem(chave);
    auto& f = c.tela();
    ASSERT_TRUE(f.TS_ObjetoCusto->TabVisible);
    c.campo("DETALHES").SetAsString("DEPOIS");
    const char* const soma =
        "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade "
        "Compra do Item da Nota! Deseja continuar?";
    c.agente.expectMessage(ui::mtConfirmation, soma, {ui::mrYes, mrNo}, mrNo);
    aperta(f, "B_Grava");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(c.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", chave}}).asString(),
              "DEPOIS");
    // A second "Grava" finds the row saved: it saves nothing and goes on to the close, which asks again.
    c.agente.expectMessage(ui::mtConfirmation, soma, {ui::mrYes, mrNo}, mrNo);
    aperta(f, "B_Grava");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    // Leaving asks again, and nothing is left to save.
    c.agente.expectMessage(ui::mtConfirmation, soma, {ui::mrYes, mrNo}, ui::mrYes);
    aperta(f, "B_Sair");
    EXPECT_TRUE(c.agente.done());
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}
