/*
 * Registers the console's services and then its screen, so the names are in place before this
 * registration can create a form.
 */
#include "integrations/monitoring/RegistroMonitoramento.h"

#include "integrations/monitoring/RegistroRavexTrafegus.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "shell/RegistroTelas.h"

namespace integrations::monitoring {

TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

void RegistraMonitoramento() {
    RegistraRavexTrafegus();
    shell::RegistraTela({"TF_IntegracaoMonitoramentoViagens",
                         [](ui::Component* owner) -> ui::Form* {
                             // A second creation overwrites the global, which then points to the
                             // newest console; the last callback resets it to nullptr.
                             return F_IntegracaoMonitoramentoViagens =
                                        ui::createForm<TF_IntegracaoMonitoramentoViagens>(owner);
                         },
                         [] { F_IntegracaoMonitoramentoViagens = nullptr; }});
}

}  // namespace integrations::monitoring
