#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "TestForm.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedAgent.h"

namespace {

using uitest::TestForm;
using Events = std::vector<std::string>;

TEST(UiForms, ComponentsAreFoundByNameOnTheirFormAndNamesAreUnique) {
    auto* f = ui::createForm<TestForm>(&ui::application());
    EXPECT_EQ(&f->Find<ui::Edit>("e_nome"), f->nome);
    EXPECT_EQ(f->nome->Owner(), f);
    EXPECT_EQ(f->nome->Parent(), f->panel);
    EXPECT_EQ(f->obs->ParentForm(), f);
    EXPECT_EQ(f->FindComponent("Nada"), nullptr);
    EXPECT_THROW(f->Find<ui::Button>("E_Nome"), ui::Error);
    EXPECT_THROW(ui::make<ui::Edit>(f, "E_NOME"), ui::Error);
    EXPECT_EQ(f->ok->PlainCaption(), "OK");
    Events* seen = &f->events;
    Events copy;
    f->OnDestroy = [&](ui::Component*) { copy = *seen; copy.push_back("destroy"); };
    f->Free();
    EXPECT_EQ(copy, (Events{"create", "destroy"}));
}

// A form of many controls, renamed and freed in any order: each live name is found under any case,
// a freed or renamed one no more, and a name is refused only while another component holds it.
TEST(UiForms, NamesStayFoundAndUniqueThroughRenamesAndFreesOnAFormOfManyControls) {
    auto* f = ui::createForm<TestForm>(nullptr);
    std::vector<ui::Edit*> edits;
    for (int i = 0; i < 600; ++i) edits.push_back(ui::make<ui::Edit>(f, "Campo" + std::to_string(i), f->panel));
    // Every third one freed, every fifth renamed, a few in between left nameless.
    for (int i = 0; i < 600; i += 3) {
        edits[i]->Free();
        edits[i] = nullptr;
    }
    for (int i = 1; i < 600; i += 5)
        if (edits[i]) edits[i]->SetName("Outro" + std::to_string(i));
    for (int i = 2; i < 600; i += 7)
        if (edits[i]) edits[i]->SetName("");
    for (int i = 0; i < 600; ++i) {
        const std::string campo = "CAMPO" + std::to_string(i), outro = "outro" + std::to_string(i);
        ui::Edit* e = edits[i];
        const bool nameless = e && i % 7 == 2, renamed = e && !nameless && i % 5 == 1;
        EXPECT_EQ(f->FindComponent(campo), e && !renamed && !nameless ? e : nullptr) << campo;
        EXPECT_EQ(f->FindComponent(outro), renamed ? e : nullptr) << outro;
        if (e && !renamed && !nameless) {
            EXPECT_THROW(ui::make<ui::Label>(f, "campo" + std::to_string(i)), ui::Error) << campo;
            e->SetName(campo);  // its own name under another case is no clash
            EXPECT_EQ(f->FindComponent("Campo" + std::to_string(i)), e);
        }
    }
    // A freed one's name is free again.
    auto* de_novo = ui::make<ui::Edit>(f, "Campo0", f->panel);
    EXPECT_EQ(f->FindComponent("campo0"), de_novo);
    EXPECT_EQ(f->FindComponent(""), nullptr);
    f->Free();
}

TEST(UiForms, TheApplicationListsEveryLiveFormShownOrNotWhoeverOwnsIt) {
    const auto vivo = [](ui::Form* f) {
        const auto& todos = ui::application().Forms();
        return std::count(todos.begin(), todos.end(), f);
    };
    auto* solto = ui::createForm<TestForm>(nullptr);
    auto* dono = ui::createForm<TestForm>(&ui::application());
    auto* filho = ui::createForm<ui::Form>(dono, "TF_Filho");
    EXPECT_EQ(vivo(solto), 1);
    EXPECT_EQ(vivo(dono), 1);
    EXPECT_EQ(vivo(filho), 1);
    EXPECT_FALSE(solto->Visible());
    solto->Free();
    EXPECT_EQ(vivo(solto), 0);
    // A form freed with its owner leaves the list too.
    dono->Free();
    EXPECT_EQ(vivo(dono), 0);
    EXPECT_EQ(vivo(filho), 0);
}

TEST(UiForms, ShowModalRunsOnShowThenTheAgentUntilAModalResult) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<TestForm>(&ui::application());
    agent.expectForm("TF_Teste", [&](ui::Form& form) {
        EXPECT_EQ(static_cast<TestForm&>(form).events, (Events{"create", "show", "activate"}));
        ui::user::type(form, "E_Nome", "Frigorífico");
    });
    agent.expectForm("TF_Teste", [&](ui::Form& form) { ui::user::press(form, "OK"); });
    EXPECT_EQ(f->ShowModal(), ui::mrOk);
    EXPECT_EQ(f->nome->Text(), "Frigorífico");
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->events, (Events{"create", "show", "activate", "close", "deactivate"}));
    EXPECT_TRUE(agent.done());
    f->Free();
}

TEST(UiForms, CloseWithCaNoneKeepsTheForm) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<TestForm>(&ui::application());
    f->closeAction = ui::caNone;
    agent.expectForm("TF_Teste", [](ui::Form& form) { form.Close(); });
    agent.expectForm("TF_Teste", [&](ui::Form& form) {
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        f->closeAction = ui::caHide;
        form.Close();
    });
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(agent.done());
    // Non-modal: caNone keeps it shown, caFree releases it at the next message processing.
    f->closeAction = ui::caNone;
    f->Show();
    f->Close();
    EXPECT_TRUE(f->Visible());
    bool destroyed = false;
    f->OnDestroy = [&](ui::Component*) { destroyed = true; };
    f->closeAction = ui::caFree;
    f->Close();
    EXPECT_FALSE(destroyed);
    ui::application().ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST(UiForms, OnActivateRunsOncePerActivationAndAgainAfterAChildDialog) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<TestForm>(&ui::application());
    auto* child = ui::createForm<TestForm>(f);
    child->SetName("F_Filho");
    agent.expectForm("F_Teste", [&](ui::Form&) {
        EXPECT_EQ(ui::MessageDlg("Gravar?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}), ui::mrYes);
    });
    agent.expectMessage(ui::mtConfirmation, "Gravar?", {ui::mrYes, ui::mrNo}, ui::mrYes);
    agent.expectForm("F_Teste", [&](ui::Form&) { child->ShowModal(); });
    agent.expectForm("F_Filho", [](ui::Form& c) { c.Close(); });
    agent.expectForm("F_Teste", [](ui::Form& form) { form.SetModalResult(ui::mrOk); });
    f->ShowModal();
    EXPECT_EQ(f->events, (Events{"create", "show", "activate", "deactivate", "activate", "deactivate", "activate",
                                 "close", "deactivate"}));
    EXPECT_TRUE(agent.done()) << agent.pending().size();
    f->Free();
}

TEST(UiForms, AFormThatPostsItsCloseFromOnCreateClosesAsSoonAsShown) {
    ui::ScriptedAgent agent;  // no step: nothing may be asked
    struct Closing : TestForm {
        explicit Closing(ui::Component* o) : TestForm(o) {
            OnCreate = [this](ui::Component*) { PostClose(); };
        }
    };
    auto* f = ui::createForm<Closing>(&ui::application());
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(agent.done());
    f->Free();
}

TEST(UiForms, AModalFormWithoutScriptFailsWithItsName) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<TestForm>(&ui::application());
    try {
        f->ShowModal();
        ADD_FAILURE();
    } catch (const ui::AgentFailure& e) {
        EXPECT_NE(std::string(e.what()).find("TF_Teste \"Cadastro de teste\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(f->Visible());
    f->Free();
}

TEST(UiForms, MenuShortcutsAndKeyPreviewSeeKeysInOrder) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<TestForm>(&ui::application());
    int saved = 0;
    f->popup->AddItem(f, "Grava1", "&Grava", "Ctrl+S", [&](ui::Component*) { ++saved; });
    std::string seen;
    f->KeyPreview = true;
    f->OnKeyPress = [&](ui::Component*, char& k) { seen += "form:" + std::string(1, k) + " "; if (k == 'x') k = 0; };
    f->nome->OnKeyPress = [&](ui::Component*, char& k) { seen += "edit:" + std::string(1, k) + " "; };
    agent.expectForm("TF_Teste", [&](ui::Form& form) {
        form.PressKey('S', ui::ssCtrl);
        ui::user::key(form, "a");
        ui::user::key(form, "x");
        ui::user::key(form, "Esc");  // no Cancel button: the form sees the character
        form.SetModalResult(ui::mrOk);
    });
    f->ShowModal();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(seen, "form:a edit:a form:x form:\x1b edit:\x1b ");
    EXPECT_EQ(f->nome->Text(), "a");
    EXPECT_EQ(ui::ShortCutToText(ui::TextToShortCut("Alt+Enter")), "Alt+Enter");
    EXPECT_EQ(ui::TextToShortCut("Ctrl+Del"), ui::scCtrl | ui::VK_DELETE);
    f->Free();
}

}  // namespace

// A tab sheet's OnShow runs when it comes to show - its form shown, its page control's parent made
// visible, its page made the active one or the first with a tab - and once for one showing.
TEST(UiForms, ATabSheetIsShownWhenItComesToShowAndOnceEachTime) {
    ui::ScriptedAgent agent;
    auto* f = ui::createForm<uitest::TestForm>(&ui::application());
    auto* caixa = ui::make<ui::Panel>(f, "Panel2", f);
    auto* pc = ui::make<ui::PageControl>(f, "PageControl2", caixa);
    auto* um = ui::make<ui::TabSheet>(f, "TS_Um", pc);
    auto* dois = ui::make<ui::TabSheet>(f, "TS_Dois", pc);
    std::vector<std::string> vistos;
    for (ui::TabSheet* t : {um, dois, f->tabGeral, f->tabObs}) {
        t->OnShow = [&vistos, t](ui::Component*) { vistos.push_back("+" + t->Name()); };
        t->OnHide = [&vistos, t](ui::Component*) { vistos.push_back("-" + t->Name()); };
    }
    auto passo = [&](const std::function<void()>& faz) {
        vistos.clear();
        faz();
        return vistos;
    };
    using V = std::vector<std::string>;
    // Before the form shows nothing is shown; its show shows the active pages.
    EXPECT_EQ(passo([&] { pc->SetActivePage(dois); }), V{});
    EXPECT_EQ(passo([&] { f->Show(); }), (V{"+TS_Geral", "+TS_Dois"}));
    EXPECT_EQ(passo([&] { pc->SetActivePage(dois); }), V{});
    EXPECT_EQ(passo([&] { caixa->SetVisible(false); }), V{"-TS_Dois"});
    EXPECT_EQ(passo([&] { caixa->SetVisible(true); }), V{"+TS_Dois"});
    EXPECT_EQ(passo([&] { caixa->SetVisible(true); }), V{});
    EXPECT_EQ(passo([&] { ui::user::tab(*f, "TS_Obs"); }), (V{"-TS_Geral", "+TS_Obs"}));
    // The first page with a tab shows while none is chosen.
    EXPECT_EQ(passo([&] { pc->SetActivePage(nullptr); }), (V{"-TS_Dois", "+TS_Um"}));
    EXPECT_EQ(passo([&] { um->TabVisible = false; }), (V{"-TS_Um", "+TS_Dois"}));
    EXPECT_EQ(passo([&] { f->Hide(); }), (V{"-TS_Obs", "-TS_Dois"}));
    EXPECT_EQ(passo([&] { f->Show(); }), (V{"+TS_Obs", "+TS_Dois"}));
    f->Free();
}

namespace {

// A screen whose button opens a modal one, either through the message loop alone (its error goes to the
// application's handler) or inside a guarded block of its own, as many of the module's screens do.
struct Opener : TestForm {
    explicit Opener(ui::Component* o, bool guarded) : TestForm(o) {
        child = ui::createForm<TestForm>(this);
        child->SetName("F_Filho");
        child->SetCaption("Escolha");
        abre = ui::make<ui::Button>(this, "B_Abre", this);
        abre->SetCaption("&Abre");
        abre->OnClick = [this, guarded](ui::Component*) {
            if (!guarded) {
                child->ShowModal();
                return;
            }
            try {
                child->ShowModal();
            } catch (const std::exception& e) {
                swallowed.push_back(e.what());
            }
        };
    }
    TestForm* child;
    ui::Button* abre;
    std::vector<std::string> swallowed;
};

struct CollectedErrors {
    std::vector<std::string> texts;
    ui::ExceptionHandler previous = ui::application().SetOnException(
        [this](ui::Component*, const std::exception& e) { texts.push_back(e.what()); });
    ~CollectedErrors() { ui::application().SetOnException(previous); }
};

}  // namespace

TEST(UiScriptedAgent, AnExceptionOutOfAScriptedTurnFailsTheTestWhateverTheScreenDoesWithIt) {
    const std::string record = "o roteiro da tela TF_Teste \"Escolha\" falhou: ORA-01400: não é possível inserir NULL";
    for (bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "guarded block" : "application's handler");
        ui::ScriptedAgent agent;
        CollectedErrors errors;
        auto* f = ui::createForm<Opener>(&ui::application(), guarded);
        f->Show();
        bool laterStepRan = false;
        agent.expectForm("F_Filho", [](ui::Form&) { throw std::runtime_error("ORA-01400: não é possível inserir NULL"); });
        agent.expectForm("F_Filho", [&](ui::Form& c) {
            laterStepRan = true;
            c.Close();
        });
        if (guarded) {
            ui::user::press(*f, "Abre");
            EXPECT_EQ(f->swallowed, std::vector<std::string>{record});
        } else {
            try {
                ui::user::press(*f, "Abre");
                ADD_FAILURE() << "the press ended quietly";
            } catch (const ui::AgentFailure& e) {
                EXPECT_EQ(e.what(), record);
            }
        }
        EXPECT_TRUE(errors.texts.empty());
        EXPECT_EQ(agent.failures(), std::vector<std::string>{record});
        EXPECT_FALSE(agent.done());
        EXPECT_FALSE(laterStepRan);
        EXPECT_EQ(agent.pending().size(), 1u);
        EXPECT_FALSE(f->child->Visible());
        f->Free();
    }
}

TEST(UiScriptedAgent, AnAbortOutOfATurnStaysTheSilentStopItIs) {
    ui::ScriptedAgent agent;
    CollectedErrors errors;
    auto* f = ui::createForm<Opener>(&ui::application(), false);
    f->Show();
    agent.expectForm("F_Filho", [](ui::Form&) { ui::Abort(); });
    ui::user::press(*f, "Abre");
    EXPECT_FALSE(f->child->Visible());
    EXPECT_TRUE(errors.texts.empty());
    EXPECT_TRUE(agent.failures().empty());
    EXPECT_TRUE(agent.done());
    f->Free();
}

namespace {

// Where a close of a screen refuses with an error, and what error.
struct RefusedClose {
    const char* name;
    bool inCloseQuery;  // else in OnClose, after it chose to hide
    std::function<void()> raise;
    const char* message;  // what the clerk reads; none for a silent abort
};

std::vector<RefusedClose> refusedCloses() {
    return {
        {"a check of OnCloseQuery", true, [] { throw std::runtime_error("O total do rateio difere do valor do título"); },
         "O total do rateio difere do valor do título"},
        {"a database error of OnClose", false, [] { throw data::DataError("ORA-02292: restrição de integridade violada"); },
         "ORA-02292: restrição de integridade violada"},
        {"an abort of OnClose", false, [] { ui::Abort(); }, nullptr},
    };
}

// The screen's first close raises; the ones after it close.
void refuseFirstClose(TestForm& form, const RefusedClose& c, int& closes) {
    if (c.inCloseQuery) {
        form.OnCloseQuery = [&closes, raise = c.raise](ui::Component*, bool&) {
            if (++closes == 1) raise();
        };
        return;
    }
    form.OnClose = [&form, &closes, raise = c.raise](ui::Component*, ui::CloseAction& a) {
        form.events.push_back("close");
        a = ui::caHide;
        if (++closes == 1) raise();
    };
}

}  // namespace

// An error out of a modal screen's close refuses that close: the clerk reads its message (none for an
// abort), the screen stays up with no modal result, and the next close that goes through ends it.
TEST(UiForms, AnErrorClosingAModalFormKeepsItShownAndShowsItsMessage) {
    for (const RefusedClose& c : refusedCloses()) {
        SCOPED_TRACE(c.name);
        ui::ScriptedAgent agent;
        auto* f = ui::createForm<Opener>(&ui::application(), false);
        f->Show();
        int closes = 0;
        refuseFirstClose(*f->child, c, closes);
        bool shownAfterRefusal = false;
        agent.expectForm("F_Filho", [](ui::Form& child) { ui::user::press(child, "OK"); });
        if (c.message) agent.expectMessage(ui::mtError, c.message, {ui::mrOk}, ui::mrOk);
        agent.expectForm("F_Filho", [&](ui::Form& child) {
            shownAfterRefusal = child.Visible() && child.ModalResult() == ui::mrNone;
            ui::user::press(child, "OK");
        });
        ui::user::press(*f, "Abre");
        EXPECT_TRUE(shownAfterRefusal);
        EXPECT_EQ(closes, 2);
        EXPECT_TRUE(agent.done()) << agent.pending().size();
        EXPECT_TRUE(agent.failures().empty());
        EXPECT_FALSE(f->child->Visible());
        EXPECT_EQ(f->child->ModalResult(), ui::mrOk);
        EXPECT_TRUE(f->Visible());
        f->Free();
    }
}

// Shown non-modally, the error leaves Close to the click that pressed "Sair", whose handler shows it,
// and the screen stays up until a close goes through.
TEST(UiForms, AnErrorClosingAFormFromItsButtonKeepsItShownAndShowsItsMessage) {
    for (const RefusedClose& c : refusedCloses()) {
        SCOPED_TRACE(c.name);
        ui::ScriptedAgent agent;
        auto* f = ui::createForm<TestForm>(&ui::application());
        auto* sair = ui::make<ui::Button>(f, "B_Sair", f);
        sair->SetCaption("&Sair");
        sair->OnClick = [f](ui::Component*) { f->Close(); };
        int closes = 0;
        refuseFirstClose(*f, c, closes);
        f->Show();
        if (c.message) agent.expectMessage(ui::mtError, c.message, {ui::mrOk}, ui::mrOk);
        ui::user::press(*f, "Sair");
        EXPECT_TRUE(f->Visible());
        EXPECT_TRUE(agent.done()) << agent.pending().size();
        ui::user::press(*f, "Sair");
        EXPECT_FALSE(f->Visible());
        EXPECT_EQ(closes, 2);
        EXPECT_TRUE(agent.failures().empty());
        f->Free();
    }
}
