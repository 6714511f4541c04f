// The export-invoice line the clerk is still typing when the header's "Grava" or "Sair" is pressed: it is
// written with the save, so that the closing sees the sum the clerk typed.
#include <gtest/gtest.h>

#include <string>

#include "tests/invoices/CenarioCabecalho.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

constexpr int mrYes = ui::mrYes, mrNo = ui::mrNo;
const char* const kSomaDiferente = "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?";

struct CenarioInvoices : CenarioCabecalho {
    CenarioInvoices() {
        pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
        shell::forms::F_PesquisaGlobal5 = pesquisa;
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 250, TOTAL_PRODUTOS = 250 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        s().execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')");
        s().execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10')");
    }
    ~CenarioInvoices() {
        shell::forms::F_PesquisaGlobal5 = nullptr;
        pesquisa->Free();
    }
    // The clerk's new line: Ins on the grid, and the export invoice chosen through its search when given.
    void novaLinha(TF_Nota_Entrada_Detalhe_Novo& f, double invoice) {
        ui::user::tab(f, "TabInvoice");
        ui::user::popup(f, "grdInvoice");
        ui::user::key(f, "Ins");
        if (invoice == 0) return;
        c.agente.expectForm("TF_PesquisaGlobal5", [invoice](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(invoice)));
            ui::user::press(d, "B_OK");
        });
        ui::user::cellButton(f, "grdInvoice", 1, "Número Invoice");
    }
    // The save's validation and closing of the demo invoice find its divergences: their screen, each
    // time it comes, is looked at and closed, and leaving asks about them.
    void divergencias() {
        c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [](ui::Form& d) { d.Close(); });
        c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [](ui::Form& d) { d.Close(); });
    }
    void saidaComDivergencias() {
        c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                               {mrYes, mrNo}, mrYes);
    }
    db::ResultSet linhas() {
        return s().query("SELECT ID_INVOICE, VALOR FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    }
    shell::forms::TF_PesquisaGlobal5* pesquisa = nullptr;
};

}  // namespace

// The value is still in the cell's editor when "Grava" is pressed: the line is stored and, its sum
// being the invoice's total, no question comes.
TEST(InvoicesCabecalhoInvoiceGrava, ALineTypedThenSavedStraightAwayIsStored) {
    CenarioInvoices k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.novaLinha(f, 10);
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        for (const char* tecla : {"2", "5", "0"}) ui::user::key(f, tecla);
        ASSERT_TRUE(f.grdInvoice->IsEditing());
        k.divergencias();
        k.saidaComDivergencias();
        ui::user::press(f, "B_Grava");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    const db::ResultSet r = k.linhas();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 10);
    EXPECT_EQ(r.rows[0][1].asDouble(), 250);
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// A line given no export invoice has nothing to split onto: the save drops it and goes on, and the
// closing asks about the sum the stored lines give.
TEST(InvoicesCabecalhoInvoiceGrava, ALineWithoutExportInvoiceIsDroppedAndTheSaveGoesOn) {
    CenarioInvoices k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.novaLinha(f, 0);
        ASSERT_EQ(f.Q_NotaEntradaInvoice.State(), data::DataSetState::Insert);
        f.Registro().FieldByName("OBSERVACOES").SetAsString("gravada");
        k.divergencias();
        k.c.agente.expectMessage(ui::mtConfirmation, kSomaDiferente, {mrYes, mrNo}, mrYes);
        k.saidaComDivergencias();
        ui::user::press(f, "B_Grava");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.linhas().rows.empty());
    EXPECT_EQ(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(), "gravada");
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

namespace {

// The clerk types a line and leaves with "Sair": the line is stored, as a line left by moving to
// another row is, and the sum question sees it (its sum is the invoice's total: none comes).
TEST(InvoicesCabecalhoInvoiceGrava, ALineTypedThenLeftWithSairIsStored) {
    CenarioInvoices k;
    const bool divergente = k.situacao(1) == "D";
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.novaLinha(f, 10);
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        for (const char* tecla : {"2", "5", "0"}) ui::user::key(f, tecla);
        ASSERT_TRUE(f.grdInvoice->IsEditing());
        if (divergente) k.saidaComDivergencias();
        if (f.Registro().UpdatesPending() || f.Registro().Modified())
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
        ui::user::press(f, "B_Sair");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    const db::ResultSet r = k.linhas();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 10);
    EXPECT_EQ(r.rows[0][1].asDouble(), 250);
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

}  // namespace
