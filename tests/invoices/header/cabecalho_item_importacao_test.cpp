// An item of an import invoice saved on the real header and item form: each missing value of the
// import declaration is refused with the clerk taken to the field that lacks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Wiring.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;

namespace {

// Gives an empty name when no page is active, so a comparison with the expected tab fails with a
// readable message and no null pointer is followed.
std::string abaAtiva(ui::Form& d, const char* paginas) {
    ui::TabSheet* t = d.Find<ui::PageControl>(paginas).ActivePage();
    return t ? t->Name() : std::string();
}

}  // namespace

// The item is filled in except for its import declaration, then "Grava" is pressed three times.
// Each refusal names one missing value, the test supplies it, and the next press must move on to
// the next one: type, number, registration date. The date is never given, so the item is left
// unsaved through "Sair".
TEST(InvoicesCabecalhoItemImportacao, AMissingDeclarationValueTakesTheClerkToItsField) {
    AreaDoModulo area;
    std::vector<std::string> ausentes;
    // Installed before the scenario is built, so that reports made during its construction are
    // collected too. The previous observer is kept to be put back at the end, as this one writes
    // into a local vector.
    const ui::wiring::Observer antes =
        ui::wiring::setObserver([&](const ui::wiring::Unwired& u) { ausentes.push_back(u.describe()); });
    CenarioCabecalho k;
    auto& s = k.s();
    database::loadDemoRoad(s);
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f);
        // The handler runs while "b_add_item" is being pressed further down. The messages are
        // queued inside it, each just before the press that raises it.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit13", "60");
            ui::user::type(d, "DBEdit3", "25");
            ui::user::type(d, "DBEdit18", "2556");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit20", "000");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit4", "12");
            ui::user::key(d, "Tab");
            // The IPI and PIS/COFINS values are filled before the first save, as the only refusals
            // expected below are those of the declaration.
            ui::user::tab(d, "TS_IPI");
            ui::user::type(d, "DBEdit38", "00");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit5", "5");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit15", "75");
            ui::user::key(d, "Tab");
            ui::user::tab(d, "TS_PISCOFINS");
            ui::user::type(d, "DBEdit51", "50");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit53", "1,65");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit54", "7,6");
            ui::user::key(d, "Tab");
            k.c.agente.expectMessage(ui::mtWarning, "Para nota de importação é necessário informar o Tipo DI!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            // The last tab opened by hand was TS_PISCOFINS, so the refusal itself must have
            // switched both the outer page and the one nested in it.
            EXPECT_EQ(abaAtiva(d, "PageControl1"), "TS_Importacao");
            EXPECT_EQ(abaAtiva(d, "PageControlImportacao"), "TabSheet3");
            ASSERT_NE(d.ActiveControl(), nullptr);
            EXPECT_EQ(d.ActiveControl()->Name(), "cxDBRadioGroup2");
            // No tab is opened here, because the refusal has already brought the clerk to this
            // field.
            ui::user::type(d, "cxDBRadioGroup2", "Declaração de Importação");
            k.c.agente.expectMessage(ui::mtWarning, "Para nota de importação é necessário informar o Número DI!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_EQ(abaAtiva(d, "PageControl1"), "TS_Importacao");
            EXPECT_EQ(abaAtiva(d, "PageControlImportacao"), "TabSheet3");
            ASSERT_NE(d.ActiveControl(), nullptr);
            EXPECT_EQ(d.ActiveControl()->Name(), "DBEdit62");
            ui::user::type(d, "DBEdit62", "2401234567");
            k.c.agente.expectMessage(ui::mtWarning, "Para nota de importação é necessário informar a Data Registro DI!", {mrOk},
                                     mrOk);
            ui::user::press(d, "B_Grava");
            ASSERT_NE(d.ActiveControl(), nullptr);
            EXPECT_EQ(d.ActiveControl()->Name(), "cxDBDateEdit1");
            // The typed values are still pending after three refused saves, so leaving asks about
            // them, and "No" discards them.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    // Put back while the vector it fills still exists. A failed ASSERT inside the lambdas leaves
    // only that lambda, so this line is still reached.
    ui::wiring::setObserver(antes);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(ausentes.empty()) << testing::PrintToString(ausentes);
}
