/*
 * Keeps a table of screens by class name, creates them on request and shows them. CriaTela hooks
 * the screen's clear function into the form's destruction; ShowModuleForm then either frees the
 * form on return or leaves it open.
 */
#include "shell/module/TelasModulo.h"

#include <cmath>
#include <map>

#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace shell::module {

namespace {

std::map<std::string, TelaModulo>& telas() {
    static std::map<std::string, TelaModulo> t;
    return t;
}

class TelaIndisponivel : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void RegistraTela(TelaModulo tela) {
    std::string classe = tela.classe;
    telas()[classe] = std::move(tela);
}

void RemoveTela(const std::string& classe) {
    telas().erase(classe);
}

ui::Form* CriaTela(const std::string& classe) {
    auto it = telas().find(classe);
    if (it == telas().end())
        throw TelaIndisponivel("A tela " + classe + " não está disponível nesta versão do módulo.");
    const TelaModulo& tela = it->second;
    ui::Form* f = tela.cria(&ui::application());
    auto destroi = f->OnDestroy;
    auto limpa = tela.limpa;
    // Both functions are captured by copy, so the hook still works after RemoveTela; the handler
    // the form already had runs last.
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
    // Frees the form on every way out of the modal branch, the clock refusal and exceptions
    // included.
    ui::Freed<ui::Form> libera(Form);
    const double servidor = DataHoraServidor();
    const double local = sys::clock().now();
    // 0.125 day is 3 hours; a difference of exactly 3 hours still passes.
    if (std::fabs(local - servidor) <= DiferencaMaximaRelogio) {
        Form->ShowModal();
    } else {
        ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::mtWarning, {ui::mbOK});
    }
}

}  // namespace shell::module
