// The dialog bases, the print-option guard and the user confirmation dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "BancoForms.h"
#include "platform/db/Users.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_Filter.h"
#include "shell/forms/C_Filter5.h"
#include "shell/forms/C_Form.h"
#include "shell/forms/C_Form5.h"
#include "shell/forms/C_Print_Form.h"
#include "shell/forms/U_Login_Confirmacao.h"

using namespace shell::forms;
using namespace forms_teste;

namespace {

// Puts a memo between two edits, so the control that has the focus after Enter shows whether the
// key moved on or stayed. The form is declared first because the controls are built on it.
template <class F>
struct ComMemo {
    F* f = ui::createForm<F>(nullptr);
    ui::Edit* e1 = ui::make<ui::Edit>(f, "E1", f);
    ui::Memo* memo = ui::make<ui::Memo>(f, "M1", f);
    ui::Edit* e2 = ui::make<ui::Edit>(f, "E2", f);
    ComMemo() {
        for (ui::Control* c : {static_cast<ui::Control*>(e1), static_cast<ui::Control*>(memo), static_cast<ui::Control*>(e2)})
            c->TabStop = true;
    }
    ~ComMemo() { f->Free(); }
    // Returns e2 when Enter moved the focus and memo when the memo kept it.
    ui::Control* enterNoMemo() {
        f->Show();
        ui::user::press(*f, "M1");  // the click in the memo gives it the focus
        ui::user::key(*f, "Enter");
        return f->ActiveControl();
    }
};

}  // namespace

TEST(FormsDialogBases, EnterInAMemoMovesOnlyInTheFirstSingleForm) {
    ComMemo<TF_Single_Form> antigo;
    EXPECT_EQ(antigo.enterNoMemo(), antigo.e2);
    // An Enter that moves the focus must not also leave a line break in the memo.
    EXPECT_EQ(antigo.memo->Text(), "");
    ComMemo<TF_Single_Form5> novo;
    EXPECT_EQ(novo.enterNoMemo(), novo.memo);
    ComMemo<TFilter> filtro;
    EXPECT_EQ(filtro.enterNoMemo(), filtro.memo);
    // The first base shows Spanish texts and the later one Portuguese, and the test holds both to
    // their own wording.
    EXPECT_EQ(antigo.f->Sair1->Caption, "&Salir");
    EXPECT_EQ(antigo.f->B_Sair->Hint, "Cerra la pantalla");
    EXPECT_EQ(novo.f->B_Sair->Hint, "Fechar a tela");
}

// What ShowModal returns depends on the base. TFilter gives mrCancel for both of its buttons, so
// its callers cannot learn the choice from the result. TFilter5 gives mrOk for SpeedButton2 and
// mrCancel for SpeedButton1.
TEST(FormsDialogBases, EscClosesThroughSairAndOnlyFilter5TellsOkFromCancel) {
    ui::ScriptedAgent agente;
    struct Caso {
        const char* botao;
        int resultado;
    };
    {
        auto* f = ui::createForm<TF_Single_Form5>(nullptr);
        agente.expectForm("TF_Single_Form5", [](ui::Form& fm) { ui::user::key(fm, "Esc"); });
        EXPECT_EQ(f->ShowModal(), ui::mrCancel);
        f->Free();
    }
    for (const Caso& c : {Caso{"B_OK", ui::mrCancel}, Caso{"B_Cancela", ui::mrCancel}}) {
        auto* f = ui::createForm<TFilter>(nullptr);
        agente.expectForm("TFilter", [&](ui::Form& fm) { ui::user::press(fm, c.botao); });
        EXPECT_EQ(f->ShowModal(), c.resultado) << c.botao;
        f->Free();
    }
    for (const Caso& c : {Caso{"SpeedButton2", ui::mrOk}, Caso{"SpeedButton1", ui::mrCancel}}) {
        auto* f = ui::createForm<TFilter5>(nullptr);
        agente.expectForm("TFilter5", [&](ui::Form& fm) { ui::user::press(fm, c.botao); });
        EXPECT_EQ(f->ShowModal(), c.resultado) << c.botao;
        f->Free();
    }
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
}

namespace {
// The handler clicks its own button while it is still running. If the base let that inner click
// through, it would call the handler again without end, so a count of 1 shows that it was
// swallowed.
struct TF_Relatorio_Teste : TF_Print_Form {
    int cliques = 0;
    explicit TF_Relatorio_Teste(ui::Component* o) : TF_Print_Form(o, "TF_Relatorio_Teste") {
        B_Visualiza->OnClick = [this](ui::Component*) {
            ++cliques;
            // A click queued while the report runs, as the message loop delivers it: no person's turn
            // comes while a handler runs without a box or a modal screen of its own.
            B_Visualiza->Click();
        };
    }
};
}  // namespace

TEST(FormsPrintForm, SecondClickWhileRunningIsSwallowed) {
    BancoForms banco;
    auto* f = ui::createForm<TF_Relatorio_Teste>(nullptr);
    f->Show();
    EXPECT_TRUE(f->B_Imprime->Enabled());
    ui::user::press(*f, "B_Visualiza");
    EXPECT_EQ(f->cliques, 1);
    EXPECT_FALSE(f->BotaoClicado());
    // The guard must open again once the handler returns. This press counts as the second, and its
    // own inner click is swallowed like the first.
    ui::user::press(*f, "B_Visualiza");
    EXPECT_EQ(f->cliques, 2);
    f->Free();
}

namespace {
// Uses a database file because the dialog opens a second session, which could not see an in-memory
// database held by the first. MARIA gets a password and an employee row with the permission set,
// while the session user JOAO has neither.
struct Login {
    std::string caminho;
    std::unique_ptr<BancoForms> banco;
    ui::ScriptedAgent agente;
    TF_Login_Confirmacao* f;
    Login() {
        // The process id keeps test processes running side by side off each other's file.
        caminho = (std::filesystem::temp_directory_path() /
                   ("zv_login_" + std::to_string(::getpid()) + ".db")).string();
        // A file left by an interrupted run would make the CREATE TABLE statements fail.
        std::filesystem::remove(caminho);
        banco = std::make_unique<BancoForms>(caminho);
        db::users::setPassword(**banco, "MARIA", 7, "segredo");
        (*banco)->execute("INSERT INTO KORVA_RH.FUNCIONARIO VALUES ('MARIA', 1, 1)");
        f = ui::createForm<TF_Login_Confirmacao>(nullptr);
        F_Login_Confirmacao = f;
    }
    // The order counts: the global pointer is cleared before the form it points to is freed, and
    // the session is closed before its file is removed.
    ~Login() {
        F_Login_Confirmacao = nullptr;
        f->Free();
        banco.reset();
        std::filesystem::remove(caminho);
    }
};
}  // namespace

// The first attempt fails, the error box is answered, and the dialog gets a second turn, where the
// right password confirms. The name typed as "maria" must come out as MARIA.
TEST(FormsLoginConfirmacao, WrongPasswordKeepsTheDialogRightOneConfirmsInUpperCase) {
    Login l;
    l.agente.expectForm("TF_Login_Confirmacao", [&](ui::Form& f) {
        EXPECT_EQ(l.f->Usuario->Text(), "JOAO");
        ui::user::type(f, "Usuario", "maria");
        ui::user::type(f, "Senha", "errada");
        ui::user::key(f, "Enter");
        // A refused password leaves the dialog open with the focus on the password, ready for
        // another try.
        EXPECT_EQ(f.ActiveControl(), l.f->Senha);
        EXPECT_FALSE(l.f->conectou);
        EXPECT_FALSE(l.f->Conectado());
    });
    l.agente.expectMessage(ui::mtError, "Senha e usuário não combinam !", {ui::mrOk}, ui::mrOk);
    l.agente.expectForm("TF_Login_Confirmacao", [&](ui::Form& f) {
        // Coming back from the error box the dialog offers the session user again.
        EXPECT_EQ(l.f->Usuario->Text(), "JOAO");
        ui::user::type(f, "Usuario", "maria");
        ui::user::type(f, "Senha", "segredo");
        ui::user::key(f, "Enter");
    });
    l.f->ShowModal();
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    EXPECT_TRUE(l.f->conectou);
    EXPECT_EQ(l.f->current_user, "MARIA");
    EXPECT_FALSE(l.f->Conectado());  // the second session lives only until the dialog closes
    // The answer comes from the confirmed user MARIA, since the session user has no employee row.
    EXPECT_TRUE(permiteClienteDevRomaneio());
    // None of the dialogs shown may repeat the password that was typed.
    for (const auto& d : l.agente.shown()) EXPECT_EQ(d.text.find("segredo"), std::string::npos);
}

TEST(FormsLoginConfirmacao, WrongPasswordPutsTheFocusBackOnThePasswordFromAnyControl) {
    Login l;
    l.agente.expectForm("TF_Login_Confirmacao", [&](ui::Form& f) {
        // The password is typed before the user name, so the focus sits on Usuario when B_OK is
        // pressed. Otherwise the check could not tell whether the focus had been moved back.
        ui::user::type(f, "Senha", "errada");
        ui::user::type(f, "Usuario", "maria");  // the focus leaves the password
        ASSERT_EQ(f.ActiveControl(), l.f->Usuario);
        ui::user::press(f, "B_OK");  // a tool button, which takes no focus
        EXPECT_EQ(f.ActiveControl(), l.f->Senha);
        EXPECT_FALSE(l.f->conectou);
        // The error box was answered during the press above, so the script carries on in the same
        // turn and closes the dialog itself.
        ui::user::press(f, "B_Cancela");
    });
    l.agente.expectMessage(ui::mtError, "Senha e usuário não combinam !", {ui::mrOk}, ui::mrOk);
    l.f->ShowModal();
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    EXPECT_FALSE(l.f->conectou);
}

TEST(FormsLoginConfirmacao, CancelAndUnknownEmployee) {
    Login l;
    l.agente.expectForm("TF_Login_Confirmacao", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
    l.f->ShowModal();
    EXPECT_FALSE(l.f->conectou);
    // Cancelling leaves JOAO as the user to look up, and a user without a row must give false
    // rather than an error.
    EXPECT_FALSE(permiteClienteDevRomaneio());  // JOAO has no employee row
}
