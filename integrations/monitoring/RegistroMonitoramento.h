#pragma once
// The trip-monitoring console's entry: registers its screen (TF_IntegracaoMonitoramentoViagens, global
// instance F_IntegracaoMonitoramentoViagens), through which the document manager creates one console
// per load.
namespace integrations::monitoring {

class TF_IntegracaoMonitoramentoViagens;
extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;

void RegistraMonitoramento();

}  // namespace integrations::monitoring
