#include "integrations/RegistroArea.h"

#include "integrations/monitoring/RegistroMonitoramento.h"
#include "integrations/soap/generated/WSCTe.h"
#include "integrations/soap/generated/WSCargas.h"
#include "integrations/soap/generated/WSIntegracaoRavex.h"
#include "integrations/soap/generated/WSIntegracaoRavexHttpGet.h"
#include "integrations/soap/generated/WSIntegracaoRavexHttpPost.h"
#include "integrations/soap/generated/WSIntegracaoSafeTrace.h"
#include "integrations/soap/generated/WSMDFe.h"
#include "integrations/soap/generated/WSNFe.h"
#include "integrations/soap/generated/WS_CEP.h"
#include "integrations/soap/generated/WS_PamCard.h"

namespace integrations {

void RegistraArea() {
    // The units' order in the build, which the registries' records follow.
    WSCargas::initialization();
    WSNFe::initialization();
    WSCTe::initialization();
    WSMDFe::initialization();
    WS_PamCard::initialization();
    WS_CEP::initialization();
    WSIntegracaoRavex::initialization();
    WSIntegracaoRavexHttpGet::initialization();
    WSIntegracaoRavexHttpPost::initialization();
    WSIntegracaoSafeTrace::initialization();
    monitoring::RegistraMonitoramento();
}

}  // namespace integrations
