// The invoice's total and the sums of its items, the re-apportionment of the invoice discount over the
// items with its rounding remainder and cost-object correction, and the payables gate.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

using teste_digitacao::escreve;

double valorNota(TF_Nota_Entrada_Detalhe_Novo& f, const char* nome) { return f.Registro().FieldByName(nome).AsFloat(); }

// The clerk types the values the header's edits take; freight and ICMS ST come from the items (stored, shown
// and never typed), the services edit is left empty.
TEST(InvoicesCabecalhoItensTotais, TheTotalAddsTheInvoicesValuesAndACat108ImportKeepsItsTypedTotal) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0, DESCONTOS = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                  " FRETE = 5, SUBSTITUICAO_ICMS = 4, VALOR_SERVICO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        for (const auto& [controle, texto] : std::vector<std::pair<const char*, const char*>>{
                 {"edtTotalProdutos", "1000"}, {"DBEdit8", "10"}, {"edtDespesas", "2"}, {"edtValorIpi", "3"}})
            EXPECT_TRUE(digita(f, controle, texto)) << controle;
        EXPECT_TRUE(f.Registro().FieldByName("VALOR_SERVICO").IsNull()) << "empty counts as 0";
        EXPECT_DOUBLE_EQ(valorNota(f, "VALOR_TOTAL"), 1004.00);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    // The invoice's category imports under CAT 108/2013: the total typed stays whatever the values become.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1, PORTARIA_CAT108_2013 = 1 WHERE"
                  " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(digita(f, "edtValorTotal", "777"));
        for (const auto& [controle, texto] : std::vector<std::pair<const char*, const char*>>{
                 {"edtTotalProdutos", "2000"}, {"DBEdit8", "20"}, {"edtDespesas", "4"}, {"edtValorIpi", "6"},
                 {"edtValorServico", "8"}})
            EXPECT_TRUE(digita(f, controle, texto)) << controle;
        EXPECT_EQ(valorNota(f, "VALOR_TOTAL"), 777);
        entra(f, "edtValorTotal");
        EXPECT_EQ(valorNota(f, "VALOR_TOTAL"), 777) << "entering the total works nothing out either";
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The expenses typed on an invoice with neither products nor services are refused and the products take the
// focus; the clerk, held there, leaves the screen. Opened again, with services the expenses are accepted: the
// manual taxes' question comes, and No puts the values back, so leaving the products asks nothing again.
TEST(InvoicesCabecalhoItensTotais, ExpensesNeedProductsOrServicesAndNoToTheReprocessRestoresTheValues) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0, DESCONTOS = 0, DESPESAS_ACESSORIAS = 0,"
                  " VALOR_SERVICO = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.insereItem(901, 1, {{"VALOR_TOTAL", 100}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectMessage(ui::mtError, "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!",
                                 {mrOk}, mrOk);
        digita(f, "edtDespesas", "50");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(focado(f, "edtTotalProdutos"));
        k.c.agente.expectMessage(ui::mtError, "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!",
                                 {mrOk}, mrOk);
        EXPECT_FALSE(sai(f)) << "held on the products";
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << "nothing asked as the screen opens";
        EXPECT_TRUE(digita(f, "edtValorServico", "100"));
        k.c.agente.expectMessage(ui::mtWarning,
                                 "Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações "
                                 "serão reprocessadas e as alterações manuais serão perdidas, deseja continuar?",
                                 {mrYes, mrNo}, mrNo);
        EXPECT_TRUE(digita(f, "edtDespesas", "50"));
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_EQ(valorNota(f, "DESPESAS_ACESSORIAS"), 0);
        EXPECT_EQ(valorNota(f, "TOTAL_PRODUTOS"), 0);
        entra(f, "edtTotalProdutos");
        EXPECT_TRUE(sai(f));
        EXPECT_EQ(k.valorItem(901, "NVL(DESPESAS_ACESSORIAS, 0)"), 0) << "nothing apportioned";
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// Three items of 33.33, 33.33 and 33.34 make products of 100.00; a discount of 10.00 typed on the header
// gives shares of 3.33 each. The items' taxes were worked out by the product's rules (not typed), so the
// discount is apportioned with no question.
struct Rateio {
    CenarioItensReais k;
    explicit Rateio(double produtos) {
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = :P, DESCONTOS = 0, VALOR_SERVICO = 0,"
                      " DESPESAS_ACESSORIAS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"P", produtos}});
        const double valores[] = {33.33, 33.33, 33.34};
        for (int i = 0; i < 3; ++i)
            k.insereItem(901 + i, 1,
                         {{"CODIGO_MATERIAL", i + 1}, {"VALOR_TOTAL", valores[i]}, {"VALOR_MERCADORIA", valores[i]},
                          {"QUANTIDADE_UND", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12},
                          {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
        k.insereObjetoCusto(1, 1, 20, 3);
        k.insereObjetoCusto(2, 1, 13.34, 3);
    }
    // The clerk types the invoice's discount and leaves the field.
    void digitaDesconto(TF_Nota_Entrada_Detalhe_Novo& f) { digita(f, "DBEdit8", "10"); }
    double desconto(double item) { return k.valorItem(item, "NVL(DESCONTO_NOTA, 0)"); }
    double linha(double id) {
        return k.s().scalar("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :I",
                            {{"I", id}}).asDouble();
    }
};

TEST(InvoicesCabecalhoItensTotais, TheLargestItemTakesTheRoundingRemainderAndItsLastCostLineIsCorrected) {
    Rateio r(100);
    r.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        r.digitaDesconto(f);
        EXPECT_NEAR(r.desconto(901), 3.33, 1e-9);
        EXPECT_NEAR(r.desconto(902), 3.33, 1e-9);
        EXPECT_NEAR(r.desconto(903), 3.34, 1e-9) << "the missing cent";
        EXPECT_NEAR(r.linha(1), 20, 1e-9);
        EXPECT_NEAR(r.linha(2), 10.00, 1e-9) << "the lines follow the item's 30.00";
        EXPECT_NEAR(r.k.valorItem(901, "VALOR_ICMS_NFE"), 3.60, 1e-9) << "ICMS on 33.33 - 3.33";
        EXPECT_EQ(f.old_descontos, f.new_descontos);
    });
    EXPECT_TRUE(r.k.c.erros.empty()) << r.k.c.erros.front();
}

TEST(InvoicesCabecalhoItensTotais, ItemsThatDoNotMakeUpTheProductsAreNotAdjusted) {
    Rateio r(101);
    r.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        r.digitaDesconto(f);
        EXPECT_NEAR(r.desconto(901) + r.desconto(902) + r.desconto(903), 9.9, 1e-9);
        EXPECT_NEAR(r.desconto(903), 3.30, 1e-9);
    });
}

TEST(InvoicesCabecalhoItensTotais, AFailureInTheMiddleLeavesEveryItemAsItWas) {
    Rateio r(133.33);
    r.k.insereItem(904, 1, {{"CODIGO_MATERIAL", 2}, {"CODIGO_ALMOXARIFADO", 2}, {"VALOR_TOTAL", 33.33}, {"VALOR_MERCADORIA", 33.33}});
    r.k.falhaEm("falha_item", "BEFORE UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\" WHEN NEW.SEQUENCIAL_ITEM_ENTRADA = 903");
    r.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        r.digitaDesconto(f);
        ASSERT_EQ(r.k.c.erros.size(), 1u) << "the failure reaches the error box";
        EXPECT_NE(r.k.c.erros.front().find("falha simulada"), std::string::npos) << r.k.c.erros.front();
        for (double i : {901, 902, 903, 904}) EXPECT_EQ(r.desconto(i), 0) << i;
        EXPECT_NEAR(r.linha(2), 13.34, 1e-9);
    });
}

// "Adiciona" of the payable titles first looks for items whose cost lines diverge.
TEST(InvoicesCabecalhoItensTotais, ThePayablesGateNamesTheItemsWhoseCostLinesDiverge) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
    k.insereItem(901, 1, {{"CODIGO_MATERIAL", 1}, {"VALOR_TOTAL", 60}});
    k.insereItem(902, 1, {{"CODIGO_MATERIAL", 2}, {"VALOR_TOTAL", 40}});
    k.insereItem(903, 1, {{"CODIGO_MATERIAL", 3}, {"VALOR_TOTAL", 0}});
    k.insereObjetoCusto(1, 1, 60, 1);
    k.insereObjetoCusto(2, 1, 30, 2);
    const auto titulos = [&] { return k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); };
    const long long antes = titulos();
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        ui::user::tab(f, "TabSheetCusto");
        k.c.agente.expectMessage(ui::mtInformation,
                                 "Existem os itens (2,3) com divergência de rateio de custo. Necessário ajustar antes de "
                                 "adicionar os títulos a pagar!",
                                 {mrOk}, mrOk);
        ui::user::press(f, "b_add_vencimento");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_EQ(f.Q_Item_Entrada().RecNo(), 1);
        EXPECT_EQ(titulos(), antes);
    });
    EXPECT_TRUE(k.c.agente.done());
    // Once the lines agree the gate lets the titles through.
    k.s().execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 40 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 2");
    k.s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 903");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        ui::user::tab(f, "TabSheetCusto");
        ui::user::press(f, "b_add_vencimento");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    EXPECT_TRUE(k.c.agente.done());
}

// A mismatch between an item and its cost lines warns and lets the item be saved: the clerk adds the item
// of 2 at 50 whose cost lines hold 90, typing it whole, and presses "Grava".
TEST(InvoicesCabecalhoItensTotais, ACostLineMismatchWarnsAndTheItemIsStillSaved) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    // The category moves stock and splits the cost of every item.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1, OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
    k.cadastrosFiscais();
    k.insereObjetoCusto(1, 1, 90, 1);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            for (const auto& [controle, texto] : std::vector<std::pair<const char*, const char*>>{
                     {"DBEdit1", "1"}, {"DBEdit11", "1"}, {"DBEdit13", "2"}, {"DBEdit3", "50"}, {"DBEdit18", "2102"},
                     {"DBEdit20", "000"}, {"DBEdit4", "12"}, {"DBEdit43", "100"}, {"DBEdit44", "12"}, {"DBEdit38", "03"}})
                escreve(d, controle, texto);
            k.c.agente.expectMessage(ui::mtWarning, "O total do rateio custo ( 90,00 ) não confere com o \r\nvalor da nota ( 100,00 ) !",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND VALOR_TOTAL = 100"), 1)
                << "saved";
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        ui::user::press(f, "b_add_item");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace
