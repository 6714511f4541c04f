// Recipient manifest events: the history of a key from the list and from the inbox, and sending an
// event for the keys marked in the inbox.
#include <gtest/gtest.h>

#include "CenarioNotaEntrada.h"
#include "invoices/U_HistoricoManifesto.h"

using namespace invoices_teste;

namespace {

// Selects the import tab directly on the page control, with no simulated user in between. Inbox
// tests begin here so that grd_ImportacaoXml is on the visible tab.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    f->pgPrincipal->SelectTab(f->tsImportacaoXML);
    return f;
}

// The first row whose field holds the value, or 0.
int linhaCom(const ui::DBGrid& g, const std::string& campo, const std::string& valor) {
    // The vector is zero-based and grid rows start at one: a match at index 2 returns row 3, and 0
    // remains for "no such row".
    const auto v = valores(g, campo);
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == valor) return int(i) + 1;
    return 0;
}

// Covers the whole table, whatever the key, so a stray event for another document would show up in
// the comparison too.
long long eventos(Cenario& c) { return c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO").asInt(); }

}  // namespace

TEST(InvoicesMde, ListRowsCarryTheHistoryButtonByImportOrConfirmation) {
    Cenario c;
    auto* f = c.abre();
    auto& g = *f->grd_NotasEntrada;
    const int mde = coluna(g, "ULTIMO_EVENTO");
    EXPECT_EQ(g.Columns[std::size_t(mde)].ButtonHint, "Histórico de Manifesto");
    const auto importada = valores(g, "IMPORTADA_D"), confirmado = valores(g, "MDE");
    int com = 0, sem = 0;
    for (int r = 1; r <= g.RowCount(); ++r) {
        // One condition suffices, import or confirmation. Grid row r belongs to index r - 1 of the
        // two vectors.
        const bool espera = importada[std::size_t(r - 1)] == "Sim" || confirmado[std::size_t(r - 1)] == "Sim/Confirmado";
        EXPECT_EQ(g.CellHasButton(r, mde), espera) << r;
        (espera ? com : sem)++;
    }
    // With the check below, makes sure the loop met rows with and without the button; otherwise
    // half of the rule would go untested.
    EXPECT_GT(com, 0);
    EXPECT_GT(sem, 0);
    EXPECT_THROW(g.ClickCellButton(linhaCom(g, "MDE", ""), mde), ui::Error);
}

TEST(InvoicesMde, HistoryFromTheListSynchronisesByReloadingOnly) {
    Cenario c;
    auto* f = c.abre();
    auto& g = *f->grd_NotasEntrada;
    const int r = linhaCom(g, "MDE", "Sim/Confirmado");
    ASSERT_GT(r, 0);
    const int mde = coluna(g, "ULTIMO_EVENTO");
    // Focusing the row comes first because the key and species below are read from the dataset's
    // current record.
    g.SetFocusedRow(r);
    const std::string chave = f->Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").AsString();
    const std::string especie = f->Q_Nota_Entrada.FieldByName("ESPECIE").AsString();
    // A ciência 30 days old sorts after the confirmation already present. It is the only one of
    // the two with a return text, so the memo must change from empty to that text when row 2 gets
    // the focus.
    c.s().execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                  " USUARIO, WEBSERVICE_RETORNO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, '2', SYSDATE - 30,"
                  " 'KORVA', 'AUTORIZADA,135')",
                  {{"K", chave}});
    // Counted once the older event is in, so the only increase allowed by the end is the row
    // inserted from inside the handler.
    const long long antes = eventos(c);
    bool viu = false;
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        viu = true;
        EXPECT_EQ(h.Caption(), "Histórico de Manifestação do Destinatário");
        EXPECT_TRUE(h.B_Grava->Visible());
        EXPECT_FALSE(h.B_Novo->Visible());
        EXPECT_EQ(h.B_Grava->Caption(), "&Sincronizar");
        EXPECT_EQ(h.B_Grava->Hint, "Envia Ciencia da Operação para verificar situação da nota");
        EXPECT_EQ(h.chave, chave);
        EXPECT_EQ(h.sEspecie, especie);
        EXPECT_EQ(h.empresa, "1");
        EXPECT_EQ(h.lbRetorno->Caption(), "   Retorno Web Service");
        auto& hg = *h.grd_Historico;
        // On failure this returns from the lambda alone and the test goes on after the click.
        ASSERT_EQ(hg.RowCount(), 2);
        // Newest first, each event by its text; the memo follows the focused event.
        EXPECT_EQ(valores(hg, "DESCR_EVENTO"), (std::vector<std::string>{"Confirmação da Operação", "Ciência da Operação"}));
        EXPECT_EQ(h.mmRetorno->Text(), "");
        hg.SetFocusedRow(2);
        EXPECT_EQ(h.mmRetorno->Text(), "AUTORIZADA,135");
        // Inserted while the dialog is open, so it can appear in the grid only through a fresh
        // read. Being the newest, it must come first once B_Grava has been clicked.
        c.s().execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                      " USUARIO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, '3', SYSDATE, 'OUTRO')",
                      {{"K", chave}});
        h.B_Grava->Click();
        EXPECT_EQ(h.ModalResult(), ui::mrNone);  // still open
        EXPECT_EQ(h.chave, chave);
        EXPECT_EQ(valores(hg, "DESCR_EVENTO").front(), "Desconhecimento");
        EXPECT_EQ(hg.RowCount(), 3);
        h.B_Sair->Click();
    });
    // Runs the handler registered above before it returns, which is why viu can be checked right
    // after it.
    g.ClickCellButton(r, mde);
    EXPECT_TRUE(viu);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(eventos(c), antes + 1);  // only the row the test wrote: synchronising sent nothing
    EXPECT_EQ(invoices::F_HistoricoManifesto, nullptr);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(InvoicesMde, HistoryFromTheInboxHidesSynchronise) {
    Cenario c;
    auto* f = abreInbox(c);
    auto& g = *f->grd_ImportacaoXml;
    const int mde = coluna(g, "MDEDESCRICAO");
    EXPECT_EQ(g.Columns[std::size_t(mde)].Hint, "Clique aqui para visualizar os Detalhes da Manifestação");
    EXPECT_EQ(g.Columns[std::size_t(mde)].ButtonHint, "Histórico de Manifesto");
    const auto v = valores(g, "MDE");
    // Here the manifest state alone decides: "Não" means no button, and other values have one.
    for (int r = 1; r <= g.RowCount(); ++r) EXPECT_EQ(g.CellHasButton(r, mde), v[std::size_t(r - 1)] != "Não") << r;
    const int nao = linhaCom(g, "MDE", "Não");
    ASSERT_GT(nao, 0);
    EXPECT_THROW(g.ClickCellButton(nao, mde), ui::Error);
    const int sim = linhaCom(g, "MDE", "Sim");
    ASSERT_GT(sim, 0);
    const std::string chave = g.CellText(sim, coluna(g, "CHAVE"));
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        EXPECT_FALSE(h.B_Grava->Visible());
        EXPECT_EQ(h.chave, chave);
        // The inbox passes no species to the dialog, unlike the list, which passes the row's own.
        EXPECT_EQ(h.sEspecie, "");
        EXPECT_EQ(valores(*h.grd_Historico, "CHAVE_ACESSO"), std::vector<std::string>{chave});
        EXPECT_EQ(valores(*h.grd_Historico, "DESCR_EVENTO"), std::vector<std::string>{"Ciência da Operação"});
        h.Close();
    });
    g.ClickCellButton(sim, mde);
    EXPECT_TRUE(c.agente.done());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
