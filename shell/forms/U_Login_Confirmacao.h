#pragma once
// The user confirmation dialog: a user name and password proven by opening a second database session
// with them (the database stand-in checks them against its users table of salted password hashes).
// The password is never logged, shown or kept beyond the attempt.
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Menus.h"
#include "shell/forms/C_Filter.h"

namespace shell::forms {

class TF_Login_Confirmacao : public TFilter {
public:
    explicit TF_Login_Confirmacao(ui::Component* owner, std::string className = "TF_Login_Confirmacao");
    void FormActivate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void UsuarioExit(ui::Component* sender);
    void B_OKClick(ui::Component* sender);
    void B_CancelaClick(ui::Component* sender);

    bool conectou = false;
    std::string current_user;
    // Whether the second session of the confirmed user is open (from a successful attempt to the close).
    bool Conectado() const { return bool(Database_Login); }

    ui::Image* Image1;
    ui::Edit* Usuario;
    ui::Edit* Senha;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Ok1, *Cancel1;
    data::Query Query1{"Query1"};

private:
    std::unique_ptr<db::Session> Database_Login;
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;

// Whether the user typed in the open confirmation dialog may return goods of a customer on a load
// list; no employee row (or no dialog) gives False.
bool permiteClienteDevRomaneio();

}  // namespace shell::forms
