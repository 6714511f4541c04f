/*
 * Creates a registered screen by its class name and shows forms, either modeless or modal behind a
 * clock check. CriaTela also records whether the screen refused to open; UltimaTelaRecusada
 * returns that flag until the next CriaTela call resets it.
 */
#include "module/TelasModulo.h"

#include <cmath>
#include <stdexcept>

#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/RegistroTelas.h"
#include "shell/U_KORVA_Consultas.h"

namespace module {

namespace {

class TelaIndisponivel : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool ultimaRecusada = false;

}  // namespace

bool UltimaTelaRecusada() { return ultimaRecusada; }

ui::Form* CriaTela(const std::string& classe) {
    ultimaRecusada = false;
    const shell::TelaModulo* tela = shell::TelaRegistrada(classe);
    if (!tela) throw TelaIndisponivel("A tela " + classe + " não está disponível nesta versão do módulo.");
    // Copied first: the registration may change while the screen is created.
    auto cria = tela->cria;
    auto limpa = tela->limpa;
    auto recusada = tela->recusada;
    ui::Form* f = cria(&ui::application());
    ultimaRecusada = recusada && recusada(*f);
    // A handler the screen has already set is kept and runs after limpa; plain assignment would
    // lose it.
    auto destroi = f->OnDestroy;
    f->OnDestroy = [destroi, limpa](ui::Component* s) {
        if (limpa) limpa();
        if (destroi) destroi(s);
    };
    return f;
}

void ShowModuleForm(ui::Form* Form, bool Modal) {
    if (!Modal) {
        Form->Show();
        return;
    }
    ui::Freed<ui::Form> libera(Form);
    const double servidor = shell::DataHoraServidor();
    const double local = sys::clock().now();
    // 0.125 of a day is three hours: local 10:00 against server 12:59 opens the form, against
    // 13:01 only the warning appears.
    if (std::fabs(local - servidor) <= DiferencaMaximaRelogio) {
        Form->ShowModal();
    } else {
        ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::mtWarning, {ui::mbOK});
    }
}

}  // namespace module
