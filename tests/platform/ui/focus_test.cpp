#include <gtest/gtest.h>

#include "TestForm.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"

namespace {

using uitest::TestForm;

struct UiFocus : ::testing::Test {
    ui::ScriptedAgent agent;
    TestForm* f = ui::createForm<TestForm>(&ui::application());
    std::vector<std::string> trail;
    UiFocus() {
        for (ui::Control* c : std::vector<ui::Control*>{f->nome, f->cidade, f->obs, f->ok, f->cancela}) {
            c->OnEnter = [this, c](ui::Component*) { trail.push_back("enter " + c->Name()); };
            c->OnExit = [this, c](ui::Component*) { trail.push_back("exit " + c->Name()); };
        }
        f->Show();
    }
    ~UiFocus() override { f->Free(); }
};

TEST(UiFocusOrder, EnterMovesOverDisabledAndInvisibleControlsInTabOrder) {
    struct Case {
        const char* name;
        std::function<void(TestForm&)> setup;
        std::string start, next;
    } cases[] = {
        {"plain", [](TestForm&) {}, "E_Nome", "E_Cidade"},
        {"disabled", [](TestForm& t) { t.cidade->SetEnabled(false); }, "E_Nome", "PageControl1"},
        {"invisible", [](TestForm& t) { t.cidade->SetVisible(false); }, "E_Nome", "PageControl1"},
        {"not a tab stop", [](TestForm& t) { t.cidade->TabStop = false; }, "E_Nome", "PageControl1"},
        {"parent disabled, wrapping", [](TestForm& t) { t.panel->SetEnabled(false); }, "B_Cancela", "PageControl1"},
        {"inside a hidden tab", [](TestForm&) {}, "PageControl1", "B_OK"},
        {"reordered", [](TestForm& t) { t.cidade->SetTabOrder(0); }, "E_Nome", "PageControl1"},
    };
    ui::ScriptedAgent agent;
    for (auto& c : cases) {
        auto* t = ui::createForm<TestForm>(&ui::application());
        c.setup(*t);
        t->KeyPreview = true;
        t->OnKeyPress = [t](ui::Component*, char& k) {
            if (k == '\r') k = 0, t->SelectNext(t->ActiveControl(), true, true);
        };
        t->Show();
        t->Find<ui::Control>(c.start).SetFocus();
        t->PressChar('\r');
        ASSERT_NE(t->ActiveControl(), nullptr) << c.name;
        EXPECT_EQ(t->ActiveControl()->Name(), c.next) << c.name;
        t->Free();
    }
}

TEST_F(UiFocus, SetFocusInAHiddenTabFailsUntilTheTabIsActivated) {
    EXPECT_FALSE(f->obs->CanFocus());
    EXPECT_THROW(f->obs->SetFocus(), ui::Error);
    f->Hide();
    agent.expectForm("TF_Teste", [](ui::Form& form) { ui::user::tab(form, "Observações"); });
    agent.expectForm("TF_Teste", [this](ui::Form& form) {
        f->obs->SetFocus();
        EXPECT_EQ(form.ActiveControl(), f->obs);
        form.SetModalResult(ui::mrOk);
    });
    f->ShowModal();
    EXPECT_TRUE(agent.done());
    // A page that is no longer active takes the focus with it.
    f->Show();
    f->obs->SetFocus();
    f->pages->SetActivePage(f->tabGeral);
    EXPECT_EQ(f->ActiveControl(), nullptr);
}

TEST_F(UiFocus, AnExitHandlerThatRaisesKeepsTheFocus) {
    f->nome->SetFocus();
    trail.clear();
    f->nome->OnExit = [](ui::Component*) { throw std::runtime_error("Informe o nome"); };
    EXPECT_THROW(f->cidade->SetFocus(), std::runtime_error);
    EXPECT_EQ(f->ActiveControl(), f->nome);
    EXPECT_TRUE(trail.empty());
    f->nome->OnExit = nullptr;
    f->SetActiveControl(nullptr);
    EXPECT_EQ(f->ActiveControl(), nullptr);
    f->cidade->SetFocus();
    EXPECT_EQ(trail, (std::vector<std::string>{"enter E_Cidade"}));
}

// An exit that sends the focus back to its control keeps it there; one that sends it elsewhere moves it
// without running the same exit again, and where the focus was leaving for nowhere it stays there.
TEST_F(UiFocus, AFocusMoveInsideAnExitRunsThatExitOnce) {
    f->nome->SetFocus();
    int saidas = 0;
    f->nome->OnExit = [&](ui::Component*) {
        ++saidas;
        f->nome->SetFocus();
    };
    f->cidade->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->nome);
    EXPECT_EQ(saidas, 1);
    f->nome->OnExit = [&](ui::Component*) {
        ++saidas;
        f->ok->SetFocus();
    };
    trail.clear();
    f->SetActiveControl(nullptr);
    EXPECT_EQ(f->ActiveControl(), f->ok);
    EXPECT_EQ(saidas, 2);
    EXPECT_EQ(trail, (std::vector<std::string>{"enter B_OK"}));
    // Leaving for another control, that control takes the focus after the one the exit chose.
    f->ok->OnExit = [&](ui::Component*) {
        ++saidas;
        f->nome->SetFocus();
    };
    f->cidade->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->cidade);
    EXPECT_EQ(saidas, 3);
}

}  // namespace

namespace {

TEST_F(UiFocus, AContainerSeesItsExitWhenTheFocusLeavesItsControls) {
    f->panel->OnExit = [this](ui::Component*) { trail.push_back("exit Panel1"); };
    f->nome->SetFocus();
    trail.clear();
    f->cidade->SetFocus();
    EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Nome", "enter E_Cidade"}));
    trail.clear();
    f->ok->SetFocus();
    EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Cidade", "exit Panel1", "enter B_OK"}));
    // A container whose exit raises keeps the focus inside it.
    f->nome->SetFocus();
    f->panel->OnExit = [](ui::Component*) { throw std::runtime_error("Grave o registro"); };
    EXPECT_THROW(f->ok->SetFocus(), std::runtime_error);
    EXPECT_EQ(f->ActiveControl(), f->nome);
}

}  // namespace

namespace {

// A click on a tab takes the focus to the page control first: the focused edit's exit runs, inside the
// page or outside it, and an exit that refuses (Abort, or the focus set back) keeps the person on the
// edit and the page where it was. Turning the page from code runs the exit of an edit inside it alike.
TEST_F(UiFocus, ATabClickRunsTheFocusedEditsExitAndARefusalKeepsThePage) {
    enum Saida { aceita, aborta, volta };
    Saida saida = aceita;
    f->obs->OnExit = [&](ui::Component*) {
        trail.push_back("exit E_Obs");
        if (saida == aborta) ui::Abort();
        if (saida == volta) f->obs->SetFocus();
    };
    auto clica = [this](const char* aba) { ui::user::tab(*f, aba); };
    clica("Observações");
    f->obs->SetFocus();
    for (Saida s : {aborta, volta}) {
        saida = s;
        trail.clear();
        clica("Geral");
        EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Obs"})) << s;
        EXPECT_EQ(f->pages->ActivePage(), f->tabObs) << s;
        EXPECT_EQ(f->ActiveControl(), f->obs) << s;
    }
    saida = aceita;
    trail.clear();
    clica("Geral");
    EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Obs"}));
    EXPECT_EQ(f->pages->ActivePage(), f->tabGeral);
    EXPECT_EQ(f->ActiveControl(), f->pages);
    // An edit outside the page control is left the same way.
    f->nome->SetFocus();
    trail.clear();
    clica("Observações");
    EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Nome"}));
    EXPECT_EQ(f->pages->ActivePage(), f->tabObs);
    // From code: the exit of the edit on the page turned away runs, and a refusal keeps the page.
    f->obs->SetFocus();
    saida = volta;
    trail.clear();
    f->pages->SetActivePage(f->tabGeral);
    EXPECT_EQ(trail, (std::vector<std::string>{"exit E_Obs"}));
    EXPECT_EQ(f->pages->ActivePage(), f->tabObs);
    saida = aceita;
    f->pages->SetActivePage(f->tabGeral);
    EXPECT_EQ(f->pages->ActivePage(), f->tabGeral);
    EXPECT_EQ(f->ActiveControl(), nullptr);
}

}  // namespace

namespace {

// The exit of the control Tab leaves may close the control next in tab order: the focus goes on to the
// next control that can take it once the exit has run, backwards as forwards. Any other move to a control
// the exit closed leaves the focus where it was.
TEST_F(UiFocus, TabPassesOverTheControlTheExitJustClosed) {
    struct Case {
        const char* name;
        ui::Control* from;
        const char* key;
        std::function<void()> close;
        ui::Control* lands;
    } cases[] = {
        {"disabled", f->nome, "Tab", [this] { f->cidade->SetEnabled(false); }, f->pages},
        {"hidden", f->nome, "Tab", [this] { f->cidade->SetVisible(false); }, f->pages},
        {"backwards", f->pages, "Shift+Tab", [this] { f->cidade->SetEnabled(false); }, f->nome},
    };
    for (auto& c : cases) {
        f->cidade->SetEnabled(true);
        f->cidade->SetVisible(true);
        c.from->SetFocus();
        c.from->OnExit = [&c](ui::Component*) { c.close(); };
        ui::user::key(*f, c.key);
        EXPECT_EQ(f->ActiveControl(), c.lands) << c.name;
        c.from->OnExit = nullptr;
    }
    f->cidade->SetEnabled(true);
    f->nome->SetFocus();
    f->nome->OnExit = [this](ui::Component*) { f->cidade->SetEnabled(false); };
    f->cidade->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->nome);
}

}  // namespace
