// The export invoices of an import invoice: the invoice number is chosen through its cell's search
// button or F3 on the cell, as a person does.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

// One inserted row serves both ways of searching: the cell's button puts invoice 10 on it, then F3
// replaces that with 11. Because the two ids differ, the second check can't pass on what the first
// pick left behind.
TEST(InvoicesCabecalhoInvoicePesquisa, TheNumbersButtonAndF3PickTheExportInvoice) {
    CenarioItensReais k;
    Pesquisa5 pesquisa;
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The sales order goes in first, since both invoices point to it through ID_ORDEM_VENDA = 1.
    k.s().execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')");
    k.s().execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10'),"
                  " (11, 1, 'INV-11')");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabInvoice");
        data::Query& q = f.Q_NotaEntradaInvoice;
        ui::user::popup(f, "grdInvoice");
        ui::user::key(f, "Ins");
        ASSERT_EQ(q.State(), data::DataSetState::Insert);
        // This only queues the answer to the search form, so it has to be called before the action
        // that opens the form. The id is captured by value because the handler runs after escolhe
        // has returned.
        auto escolhe = [&](double id) {
            k.c.agente.expectForm("TF_PesquisaGlobal5", [id](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                ASSERT_TRUE(p.Query.Locate("Código", data::Variant(id)));
                ui::user::press(d, "B_OK");
            });
        };
        escolhe(10);
        ui::user::cellButton(f, "grdInvoice", 1, "Número Invoice");
        // Checked between the two picks, so a button that opened no search fails here and not in
        // the F3 half.
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(q.FieldByName("NUMERO_INVOICE").AsString(), "INV-10");
        escolhe(11);
        ui::user::cellClick(f, "grdInvoice", 1, "Número Invoice");
        ui::user::key(f, "F3");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(q.FieldByName("NUMERO_INVOICE").AsString(), "INV-11");
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_INVOICE").AsFloat(), 11);
        // Esc abandons the inserted row, which is why the closing question is expected next.
        ui::user::key(f, "Esc");
        // Leaving with no line stored: the header's closing question on the split.
        k.c.agente.expectMessage(ui::mtConfirmation,
                                 "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                 {ui::mrYes, ui::mrNo}, ui::mrYes);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
