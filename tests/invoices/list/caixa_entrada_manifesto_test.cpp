// The manifest dialog's event time and the history's justification typed in place.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "invoices/list/U_HistoricoManifesto.h"
#include "invoices/list/U_Notas_Destinadas_Mde.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;

// Checks two behaviours of the manifest screens: the event time a new dialog shows, and a history
// justification that is saved when its cell is left. The first test freezes the clock before it
// creates the form, then compares both the text and the numeric date. The second opens the history
// from a grid button, so its checks run in a callback while that form is open.
TEST(CaixaEntradaManifesto, DataEventoShowsTheLocalDateAndTimeOfCreation) {
    // 19/03/2026 at 14:35 on the test clock.
    sys::ManualClock relogio(46100 + (14 * 60 + 35) / 1440.0);
    // In place before the form is created, because the expected text is the time of creation. 875
    // minutes of 1440 is the day fraction for 14:35.
    sys::ClockScope escopo(relogio);
    Cenario c{ModoCabecalho::DoModulo};
    ui::Freed<invoices::TF_Notas_Destinadas_Mde> d(ui::createForm<invoices::TF_Notas_Destinadas_Mde>(nullptr));
    EXPECT_EQ(d->cxDataEvento->Text(), "19/03/2026 14:35");
    ASSERT_TRUE(d->cxDataEvento->Date().has_value());
    // The tolerance of 1e-6 day is under a tenth of a second, enough for floating-point rounding.
    EXPECT_NEAR(*d->cxDataEvento->Date(), 46100 + (14 * 60 + 35) / 1440.0, 1e-6);
}

TEST(CaixaEntradaManifesto, AJustificationTypedInTheHistoryIsStoredWhenTheCellIsLeft) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    auto& g = *f->grd_ImportacaoXml;
    const int mde = coluna(g, "MDEDESCRICAO");
    int r = 0;
    // Rows count from 1, so r = 0 means that no row has the button; the loop stops at the first
    // that does.
    for (int i = 1; i <= g.RowCount() && !r; ++i)
        if (g.CellHasButton(i, mde)) r = i;
    ASSERT_GT(r, 0);
    ui::user::pick(*f, "grd_ImportacaoXml", r);
    const std::string chave = f->Q_ImportaXML.FieldByName("CHAVE").AsString();
    bool viu = false;
    // Registered before the click that opens the form. An ASSERT that fails in here leaves only
    // the lambda, so viu separately proves that the callback ran.
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        auto& hg = *h.grd_Historico;
        viu = true;
        ASSERT_GE(hg.RowCount(), 1);
        EXPECT_FALSE(hg.CellEditable(1, coluna(hg, "DESCR_EVENTO")));
        EXPECT_FALSE(hg.CellEditable(1, coluna(hg, "USUARIO")));
        ui::user::cell(h, "grd_Historico", 1, "JUSTIFICATIVA", "Mercadoria devolvida\r\nna portaria");
        // Stored at once, without "&Sincronizar".
        EXPECT_EQ(c.s().scalar("SELECT JUSTIFICATIVA FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K"
                               " ORDER BY ID_HISTORICO_MANIFESTO DESC",
                               {{"K", chave}})
                      .asString(),
                  "Mercadoria devolvida\r\nna portaria");
        // Browse shows that the row was posted and not left in edit.
        EXPECT_EQ(h.Q_Historico.State(), data::DataSetState::Browse);
        ui::user::press(h, "B_Sair");
    });
    ui::user::cellButton(*f, "grd_ImportacaoXml", r, "MDEDESCRICAO");
    EXPECT_TRUE(viu);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
