/*
 * Checks a user name and password by trying to log on with them, separately from the application's
 * own connection. Activating the form fills in the current database user, and OK then makes the
 * attempt, which either ends the dialog with mrOk or leaves it open for another try. The outcome
 * stays in conectou and current_user, while the second session lasts only until the form closes.
 * permiteClienteDevRomaneio reads the name from the dialog's edit, so it depends on
 * F_Login_Confirmacao being set.
 */
#include "shell/forms/U_Login_Confirmacao.h"

#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

TF_Login_Confirmacao::TF_Login_Confirmacao(ui::Component* owner, std::string className)
    : TFilter(owner, std::move(className)) {
    SetCaption("Login");
    Image1 = ui::make<ui::Image>(this, "Image1", this);
    auto* l = ui::make<ui::Label>(this, "Label1", this);
    l->SetCaption("Digite o nome do usuário e a senha");
    auto* lu = ui::make<ui::Label>(this, "Label2", this);
    lu->SetCaption("Usuário");
    Usuario = ui::make<ui::Edit>(this, "Usuario", this);
    Usuario->CharCase_ = ui::ecUpperCase;
    Usuario->TabStop = true;
    lu->FocusControl = Usuario;
    auto* ls = ui::make<ui::Label>(this, "Label3", this);
    ls->SetCaption("Senha");
    Senha = ui::make<ui::Edit>(this, "Senha", this);
    Senha->CharCase_ = ui::ecLowerCase;
    Senha->PasswordChar = '*';
    Senha->TabStop = true;
    ls->FocusControl = Senha;
    // The rows do not matter: B_OKClick takes the database path for the new logon from this
    // query's session.
    Query1.SQL().Add("SELECT /*PRG #4760*/ * FROM DUAL");

    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Ok1 = PopupMenu1->AddItem(this, "Ok1", "Ok", "Enter", [this](ui::Component*) { B_OK->Click(); });
    Cancel1 = PopupMenu1->AddItem(this, "Cancel1", "Cancel", "Esc", [this](ui::Component*) {
        conectou = false;
        SetModalResult(ui::mrCancel);
    });
    PopupMenu = PopupMenu1;
    Usuario->OnExit = [this](ui::Component* s) { UsuarioExit(s); };
    // The key code is set to 0 once handled, so that Enter or Esc is not processed a second time
    // after the button click.
    Senha->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_RETURN) B_OK->Click();
        if (k == ui::VK_ESCAPE) B_Cancela->Click();
        if (k == ui::VK_RETURN || k == ui::VK_ESCAPE) k = 0;
    };
    Usuario->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_ESCAPE) {
            B_Cancela->Click();
            k = 0;
        }
    };
    OnKeyPress = [](ui::Component*, char&) {};
    OnActivate = [this](ui::Component* s) { FormActivate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
}

void TF_Login_Confirmacao::FormActivate(ui::Component*) { Usuario->SetText(UsuarioBanco()); }

void TF_Login_Confirmacao::FormShow(ui::Component*) {
    Query1.Close();
    Query1.Open();
}

void TF_Login_Confirmacao::UsuarioExit(ui::Component*) { Usuario->SetText(Maiusculas(Usuario->Text())); }

void TF_Login_Confirmacao::B_OKClick(ui::Component*) {
    try {
        Query1.Close();
        Query1.Open();
        // A session left by an earlier attempt is dropped first, so a non-null Database_Login
        // below can only come from this attempt.
        Database_Login.reset();
        db::SessionOptions opcoes;
        opcoes.user = Maiusculas(Usuario->Text());
        opcoes.password = Senha->Text();
        opcoes.create = false;
        Database_Login = std::make_unique<db::Session>(Query1.Session().path(), opcoes);
    } catch (const ui::AgentFailure&) {
        // Passed on ahead of the general handler, so that this failure is not reported as a wrong
        // password.
        throw;
    } catch (const std::exception&) {
        Database_Login.reset();
    }
    if (Database_Login) {
        current_user = Usuario->Text();
        conectou = true;
        SetModalResult(ui::mrOk);
        return;
    }
    conectou = false;
    ui::MessageDlg("Senha e usuário não combinam !", ui::mtError, {ui::mbOK});
    if (Senha->CanFocus()) Senha->SetFocus();
}

void TF_Login_Confirmacao::B_CancelaClick(ui::Component* sender) {
    TFilter::B_CancelaClick(sender);
    conectou = false;
    SetModalResult(ui::mrCancel);
}

// Only the session ends here. conectou and current_user keep their values for the caller to read
// after the dialog, while Conectado() turns false.
void TF_Login_Confirmacao::FormClose(ui::Component*, ui::CloseAction&) { Database_Login.reset(); }

bool permiteClienteDevRomaneio() {
    if (!F_Login_Confirmacao) return false;
    data::Query q("Q_Romaneio");
    q.SQL().Add("SELECT PERMITE_CLIENTE_DEV_ROMANEIO");
    q.SQL().Add("  FROM KORVA_RH.FUNCIONARIO");
    q.SQL().Add(" WHERE USERNAME = :USUARIO");
    q.ParamByName("USUARIO").SetAsString(F_Login_Confirmacao->Usuario->Text());
    q.Open();
    // Only a first row holding exactly 1 grants the permission; no row, a null or another number
    // gives false.
    return !q.IsEmpty() && !q.Fields(0).IsNull() && q.Fields(0).AsInteger() == 1;
}

}  // namespace shell::forms
