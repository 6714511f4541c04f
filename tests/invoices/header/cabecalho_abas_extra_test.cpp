// The header's export-invoice lines as a clerk works them: the grid's own keys add and remove a line,
// and only the expense value is typed in a line (the export invoice comes from its search).
#include <gtest/gtest.h>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Invoice 1's category takes export invoices, and the invoice holds one line of INV-10 for 5.
void comUmaLinhaDeInvoice(DadosItens& k) {
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')");
    k.s().execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10')");
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
                  " VALUES (900, 1, 10, 5)");
}

}  // namespace

TEST(InvoicesCabecalhoAbasExtra, TheExportInvoiceGridsKeysAndCells) {
    CenarioItensReais k;
    comUmaLinhaDeInvoice(k);
    const auto linhas = [&k] { return k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE").asInt(); };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.TabInvoice->TabVisible);
        ui::user::tab(f, "TabInvoice");
        data::Query& q = f.Q_NotaEntradaInvoice;
        ASSERT_EQ(q.RecordCount(), 1);
        // The line's order and description come with the export invoice; its number only from the search.
        for (const char* coluna : {"Número Invoice", "Ordem de Venda", "Descrição"}) {
            SCOPED_TRACE(coluna);
            EXPECT_THROW(ui::user::editCell(f, "grdInvoice", 1, coluna, "X"), ui::AgentFailure);
        }
        ui::user::editCell(f, "grdInvoice", 1, "Valor Despesa", "7");
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 7);
        ASSERT_EQ(f.grdInvoice->Footer.size(), 1u);
        EXPECT_EQ(f.grdInvoice->FooterText(0), "7,00") << "the split's sum under the values";
        // Ctrl+Del on the grid removes the focused line after the question; Ins there starts a new one.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::key(f, "Ctrl+Del");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(linhas(), 0);
        ui::user::key(f, "Ins");
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_DOUBLE_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
        ui::user::key(f, "Esc");
        // Leaving with no line typed: the header's closing question on the split.
        k.c.agente.expectMessage(ui::mtConfirmation,
                                 "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                 {ui::mrYes, ui::mrNo}, ui::mrYes);
    });
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// Ins on a line still waiting for its export invoice stays on it; a line left without one is not
// stored, and "Exclui" then takes the stored line.
TEST(InvoicesCabecalhoAbasExtra, ABlankExportInvoiceLineIsNeverStored) {
    CenarioItensReais k;
    comUmaLinhaDeInvoice(k);
    const auto guardadas = [&k] { return k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE").asInt(); };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabInvoice");
        data::Query& q = f.Q_NotaEntradaInvoice;
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        ui::user::key(f, "Ins");
        ui::user::key(f, "Ins");
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_EQ(guardadas(), 1) << "the first new line was not stored blank";
        // Back on the stored line: the blank one goes.
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        EXPECT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(guardadas(), 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(f, "SpeedButton6");
        EXPECT_EQ(guardadas(), 0);
        k.c.agente.expectMessage(ui::mtConfirmation,
                                 "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                 {ui::mrYes, ui::mrNo}, ui::mrYes);
    });
    EXPECT_EQ(guardadas(), 0);
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
