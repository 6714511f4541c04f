// The header's advance dialog: the paid advances of the supplier's group offered with their open value
// and linked to the invoice (the database writes what the invoice uses). Its V3 twin is driven on the
// mapping screen that opens it (tests/xmlimport/leitura_test.cpp).
#include <gtest/gtest.h>

#include "tests/invoices/CenarioFinanceiro.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento;
using ui::mrOk;

namespace {

// Supplier 106 is a branch of supplier 102's group; the advance was paid to it.
double adiantamentoDaFilial(CenarioFinanceiro& k, double valor, double usadoPorOutra, bool pago = true) {
    k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CGC_MATRIZ = '23456789000195' WHERE CODIGO_FORNECEDOR = 102");
    if (k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 106").asInt() == 0)
        k.s().execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ, UF, SITUACAO)"
                      " VALUES (106, 'EMBALAGENS O''BRIEN FILIAL', '23456789000299', '23456789000195', 'PR', 'A')");
    const double chave = k.titulo({{"ORIGEM", "A"}, {"VALOR", valor}, {"CODIGO_FORNECEDOR", 106}});
    k.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL, DATA_BAIXA = :B WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                  {{"K", chave}, {"B", pago ? db::Value::dateTime(k.s().now() - 3) : db::Value()}});
    if (usadoPorOutra > 0)
        k.s().execute("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR,"
                      " VALOR, VALOR_PAGO) VALUES (2, :K, 106, :V, :U)",
                      {{"K", chave}, {"V", valor}, {"U", usadoPorOutra}});
    return chave;
}

int linhaDe(data::DataSet& q, double chave) {
    EXPECT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)}));
    return q.RecNo();
}

}  // namespace

// Adding titles offers the open advances first; the one chosen is linked and the title pays the rest.
TEST(InvoicesCabecalhoFinanceiroAdiantamento, ABranchsPaidAdvanceIsOfferedWithItsOpenValueAndLinked) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double parcial = adiantamentoDaFilial(k, 500, 200);
    double valor = 0;
    int mostrado = 0;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", [&](ui::Form& form) {
            auto& d = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(form);
            ASSERT_EQ(d.Q_Titulo_Adiantamento.RecordCount(), 1);
            EXPECT_DOUBLE_EQ(d.Q_Titulo_Adiantamento.FieldByName("VALOR_ABERTO").AsFloat(), 300);
            EXPECT_EQ(d.Q_Titulo_Adiantamento.FieldByName("DESCRICAO_ORIGEM").AsString(), "Adiantamento");
            EXPECT_EQ(d.Q_Titulo_Adiantamento.FieldByName("VALOR_ABERTO").DisplayText(), "300,00");
            d.cxGrid1DBTableView1->SelectRow(1);
            ui::user::press(d, "SpeedButton1");
            EXPECT_TRUE(d.Q_Titulo_Adiantamento.IsEmpty()) << "the list reopened without the used advance";
            EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1) << "the header's list reopened";
            d.Close();
        });
        // Then the title the rest is paid by, on the payables' detail form.
        tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& q) {
            ++mostrado;
            valor = q.FieldByName("VALOR").AsFloat();
        });
        ui::user::press(f, "b_add_vencimento");
    });
    const auto v = k.s().query("SELECT VALOR_PAGO, CODIGO_FORNECEDOR FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                               " AND SEQUENCIAL_TITULO_PAGAR = :K",
                               {{"K", parcial}});
    ASSERT_EQ(v.rows.size(), 1u) << "the database linked the advance";
    EXPECT_DOUBLE_EQ(v.rows[0][0].asDouble(), 300);
    EXPECT_DOUBLE_EQ(v.rows[0][1].asDouble(), CenarioFinanceiro::kFornecedor);
    ASSERT_EQ(mostrado, 1);
    EXPECT_DOUBLE_EQ(valor, 700) << "the title pays what the advance left";
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The dialog as "Adiciona" offers it: the clerk sorts, presses with nothing picked, then picks a paid
// and an unpaid advance; he closes the dialog and leaves the title the header then proposes.
TEST(InvoicesCabecalhoFinanceiroAdiantamento, TheSelectionIsCheckedWholeBeforeAnyIsLinked) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double pago = adiantamentoDaFilial(k, 100, 0);
    const double aberto = adiantamentoDaFilial(k, 200, 0, false);
    k.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'ADT-9' WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", aberto}});
    bool visto = false;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", [&](ui::Form& form) {
            visto = true;
            auto& d = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(form);
            data::Query& q = d.Q_Titulo_Adiantamento;
            const char* grade = "cxGrid1DBTableView1";
            ASSERT_EQ(q.RecordCount(), 2);
            // A click on a title sorts the list by that column.
            ASSERT_TRUE(ui::user::clickTitle(d, grade, "NUMERO_TITULO"));
            q.First();
            EXPECT_EQ(q.FieldByName("NUMERO_TITULO").AsString(), "ADT-9") << "sorted by the title's number";
            EXPECT_EQ(q.RecordCount(), 2);
            ui::user::press(d, "SpeedButton1");
            ui::user::select(d, grade, linhaDe(q, pago), ui::ssNone);
            ui::user::select(d, grade, linhaDe(q, aberto), ui::ssCtrl);
            ui::user::press(d, "SpeedButton1");
            d.Close();
        });
        // The refusals of the clerk's two presses, in order.
        k.c.agente.expectMessage(ui::mtError, invoices::kSelecioneTitulos, {mrOk}, mrOk);
        k.c.agente.expectMessage(ui::mtError,
                                 "O adiantamento não está liquidado! Efetue a liquidação deste título (ADT-9) para poder inclui-lo "
                                 "nos Vencimentos desta Nota!",
                                 {mrOk}, mrOk);
        tituloNaTela(k, {});
        ui::user::press(f, "b_add_vencimento");
    });
    EXPECT_TRUE(visto);
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA").asInt(), 0) << "none linked";
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}
