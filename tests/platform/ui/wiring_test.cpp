// A pop-up menu's items are reached only through the control the menu is attached to, as a person's
// right click reaches them; a screen's unwired menus, buttons, hooks and handlers are named by the
// inspection.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "TestForm.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/Wiring.h"

namespace {

using uitest::TestForm;

// The test screen with a menu on the name edit and one on a label, both with an item of the same
// caption, and a menu attached to nothing.
struct MenuForm : TestForm {
    // Each handler adds its own word to the events, so a test can tell which item ran and in what
    // order.
    explicit MenuForm(ui::Component* owner) : TestForm(owner) {
        rotulo = ui::make<ui::Label>(this, "L_Rotulo", panel);
        rotulo->SetCaption("Rótulo");
        menuNome = ui::make<ui::PopupMenu>(this, "PM_Nome");
        menuNome->AddItem(this, "Limpa1", "&Limpa", "Ctrl+L", [this](ui::Component*) { events.push_back("limpa nome"); });
        nome->PopupMenu = menuNome;
        menuRotulo = ui::make<ui::PopupMenu>(this, "PM_Rotulo");
        menuRotulo->AddItem(this, "Copia1", "&Copia", "", [this](ui::Component*) { events.push_back("copia"); });
        rotulo->PopupMenu = menuRotulo;
        solto = ui::make<ui::PopupMenu>(this, "PM_Solto");
        solto->AddItem(this, "Solto1", "&Solto", "Ctrl+J", [this](ui::Component*) { events.push_back("solto"); });
    }
    ui::Label* rotulo;
    ui::PopupMenu *menuNome, *menuRotulo, *solto;
};

// The agent is declared before the form, so it is already there when the form is created and
// shown. The destructor's body frees the form before the agent member goes.
struct UiMenus : ::testing::Test {
    ui::ScriptedAgent agent;
    MenuForm* f = ui::createForm<MenuForm>(&ui::application());
    UiMenus() {
        f->Show();
        // Drops whatever showing the form recorded, so that a test can compare the whole list with
        // its own actions.
        f->events.clear();
    }
    ~UiMenus() override { f->Free(); }
    // Tries the press for real: false means that the item was pressed and its handler has run.
    // Only an AgentFailure counts as a refusal; another exception goes on and fails the test.
    bool refused(const std::string& item) {
        try {
            ui::user::press(*f, item);
            return false;
        } catch (const ui::AgentFailure&) {
            return true;
        }
    }
};

TEST_F(UiMenus, AnItemIsPressedOnlyWhileItsMenuIsOpenOnItsControl) {
    ui::user::tab(*f, "TS_Geral");
    f->SetActiveControl(f->cidade);
    EXPECT_TRUE(refused("Limpa1")) << "the name edit does not have the focus";
    EXPECT_TRUE(refused("Solto1")) << "a menu attached to nothing";
    EXPECT_TRUE(refused("Copia1")) << "the label was not right-clicked";
    // Opening the menu by the right click also moves the focus to the edit, which the next line
    // checks.
    ui::user::popup(*f, "E_Nome");
    EXPECT_TRUE(f->nome->Focused());
    // Here the item is named by its caption without the "&"; the other presses use the component's
    // name.
    EXPECT_FALSE(refused("Limpa"));
    ui::user::popup(*f, "L_Rotulo");
    EXPECT_FALSE(refused("Copia1"));
    // Comparing the whole list also shows that the three refused presses ran no handler.
    EXPECT_EQ(f->events, (std::vector<std::string>{"limpa nome", "copia"}));
    // The city edit has no menu of its own, and the form's menu would answer for it; with that
    // cleared, nothing is left to open.
    f->PopupMenu = nullptr;
    EXPECT_THROW(ui::user::popup(*f, "E_Cidade"), ui::AgentFailure) << "no menu there, nor on the form";
}

TEST_F(UiMenus, AShortcutWorksWhileItsMenusControlHasTheFocus) {
    // Ctrl+L belongs to the name edit's menu and Ctrl+J to the menu attached to nothing, so from
    // the city edit both keys pass without effect and without an error.
    f->SetActiveControl(f->cidade);
    ui::user::key(*f, "Ctrl+L");
    ui::user::key(*f, "Ctrl+J");
    EXPECT_TRUE(f->events.empty());
    f->SetActiveControl(f->nome);
    ui::user::key(*f, "Ctrl+L");
    EXPECT_EQ(f->events, (std::vector<std::string>{"limpa nome"}));
}

// At the console: "menu <control>" is the right click that opens the control's menu.
TEST(UiMenusConsole, AnItemOfAClosedMenuIsRefusedAndTheMenuCommandOpensIt) {
    std::vector<std::string> eventos;
    // Runs a script against a new form and gives back the console's exit code, with the printed
    // text in the second argument. The events are copied only if ShowModal returns; when it
    // throws, the list keeps what it had before.
    auto roda = [&](const std::string& roteiro, std::string& impresso) {
        std::istringstream in(roteiro);
        std::ostringstream out;
        const int rc = ui::runConsole(in, out, [&] {
            ui::Freed<MenuForm> f(ui::createForm<MenuForm>(&ui::application()));
            f->ShowModal();
            eventos = f->events;
        });
        impresso = out.str();
        return rc;
    };
    std::string out;
    // The refused press ends the run with 2. The next script opens the menu first and then closes
    // the form, and ends with 0.
    EXPECT_EQ(roda("type E_Cidade Lins\npress Limpa\n", out), 2);
    EXPECT_NE(out.find("o item de menu 'Limpa' não está ao alcance"), std::string::npos) << out;
    EXPECT_EQ(roda("type E_Cidade Lins\nmenu E_Nome\npress Limpa\nclose\n", out), 0) << out;
    EXPECT_NE(std::find(eventos.begin(), eventos.end(), "limpa nome"), eventos.end()) << out;
    // The menu opened prints its entries as a person sees them: shortcut, name, state; no hidden one.
    EXPECT_NE(out.find("> menu E_Nome\n  menu de E_Nome:\n    Limpa (Ctrl+L) [Limpa1]\n"), std::string::npos) << out;
    std::istringstream in("menu L_Rotulo\nclose\n");
    std::ostringstream printed;
    ui::runConsole(in, printed, [&] {
        ui::Freed<MenuForm> f(ui::createForm<MenuForm>(&ui::application()));
        f->menuRotulo->Items().Items()[0]->Checked = true;
        // The caption "-" makes a separator, printed as a row of dashes. With the checked,
        // disabled and hidden items around it, one menu covers each state the listing has to show.
        f->menuRotulo->AddItem(f.get(), "Sep1", "-");
        f->menuRotulo->AddItem(f.get(), "Cola1", "C&ola", "Ctrl+V")->Enabled = false;
        f->menuRotulo->AddItem(f.get(), "Oculto1", "Oculto")->Visible = false;
        f->ShowModal();
    });
    // At a terminal a control that is not there is answered with the controls that have a menu.
    std::istringstream mistyped("menu E_Nom\nclose\n");
    std::ostringstream answered;
    {
        // As a terminal, the agent answers the mistyped name and goes on to read "close", so
        // ShowModal returns instead of throwing.
        ui::ConsoleAgent agent(mistyped, answered, ui::ConsoleTerminal{true, 0});
        ui::Freed<MenuForm> f(ui::createForm<MenuForm>(&ui::application()));
        f->ShowModal();
    }
    // The edit is listed by name alone, the label by its caption with the name in brackets.
    EXPECT_NE(answered.str().find("  quis dizer E_Nome?\n  controles com menu próprio: E_Nome, Rótulo [L_Rotulo]\n"), std::string::npos)
        << answered.str();
    // The match runs on to the "=== " that follows the menu, so a line printed for the hidden item
    // after "Cola" would break it.
    EXPECT_NE(printed.str().find("  menu de L_Rotulo:\n    Copia [Copia1] (marcado)\n    -----\n    Cola (Ctrl+V) [Cola1] (desabilitado)\n=== "),
              std::string::npos)
        << printed.str();
}

// A screen that pairs each kind of unwired thing with a similar one that must not be reported.
struct Registro : ui::Form, ui::wiring::DeclaresHooks {
    explicit Registro(ui::Component* owner) : ui::Form(owner, "TF_Registro") {
        SetName("F_Registro");
        salva = ui::make<ui::Button>(this, "B_Salva", this);
        salva->SetCaption("Salva");
        // An empty handler is still a handler, so this button counts as wired.
        salva->OnClick = [](ui::Component*) {};
        nada = ui::make<ui::Button>(this, "B_Nada", this);
        nada->SetCaption("Nada");
        fecha = ui::make<ui::Button>(this, "B_Fecha", this);
        // A modal result is enough for a button without a click handler.
        fecha->ModalResult = ui::mrOk;
        oculto = ui::make<ui::Button>(this, "B_Oculto", this);
        // It has neither handler nor modal result, but a hidden button is not reported.
        oculto->SetVisible(false);
        codigo = ui::make<ui::Edit>(this, "E_Codigo", this);
        solto = ui::make<ui::PopupMenu>(this, "PM_Solto");
        // The item has its handler; the menu is reported all the same, since no control carries
        // it.
        solto->AddItem(this, "Item1", "Item", "", [](ui::Component*) {});
        base = ui::make<ui::PopupMenu>(this, "PM_Base");
        base->AddItem(this, "Adiciona1", "Adiciona", "Ins");
        // This menu is attached to nothing either, and its item has no handler; the count of 1
        // covers that single item and keeps the menu out of the findings.
        base->BaseItems = 1;
    }
    std::vector<ui::wiring::Hook> Hooks() const override {
        // The second field separates handlers from hooks: "calculaTotal" is reported as "gancho",
        // "E_CodigoExit" as "tratador". The true third field keeps "registraLog" out, and
        // "B_SalvaClick" is met by the button's OnClick, while the edit has no exit handler.
        return {{"calculaTotal", false, false}, {"registraLog", false, true}, {"E_CodigoExit", true, false},
                {"B_SalvaClick", true, false}};
    }
    ui::Button *salva, *nada, *fecha, *oculto;
    ui::Edit* codigo;
    ui::PopupMenu *solto, *base;
};

TEST(UiWiring, TheInspectionNamesWhatTheScreenLeavesUnwired) {
    ui::Freed<Registro> f(ui::createForm<Registro>(&ui::application()));
    using U = ui::wiring::Unwired;
    std::vector<U> achados = ui::wiring::inspect(*f);
    // Sorted by description so that the comparison does not depend on the order in which the
    // inspection walks the screen.
    std::sort(achados.begin(), achados.end(), [](const U& a, const U& b) { return a.describe() < b.describe(); });
    EXPECT_EQ(achados, (std::vector<U>{{"TF_Registro", "botão", "B_Nada"},
                                       {"TF_Registro", "gancho", "calculaTotal"},
                                       {"TF_Registro", "menu", "PM_Solto"},
                                       {"TF_Registro", "tratador", "E_CodigoExit"}}));
    // A screen coming up says what of its registry nothing installed.
    std::vector<U> relatados;
    // The observer writes to a local vector, so the earlier one is put back as soon as the form
    // has been shown.
    auto antes = ui::wiring::setObserver([&](const U& u) { relatados.push_back(u); });
    ui::ScriptedAgent agent;
    f->Show();
    ui::wiring::setObserver(antes);
    // Showing reports the missing hook alone; the button, the menu and the handler come only from
    // inspect().
    EXPECT_EQ(relatados, (std::vector<U>{{"TF_Registro", "gancho", "calculaTotal"}}));
}

}  // namespace
