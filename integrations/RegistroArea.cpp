#include "integrations/RegistroArea.h"

#include <iterator>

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

namespace {

struct Unidade {
    void (*inicializa)();
    void (*finaliza)();
};

// The units' order in the build, which the registries' records follow.
constexpr Unidade kUnidades[] = {
    {WSCargas::initialization, WSCargas::finalization},
    {WSNFe::initialization, WSNFe::finalization},
    {WSCTe::initialization, WSCTe::finalization},
    {WSMDFe::initialization, WSMDFe::finalization},
    {WS_PamCard::initialization, WS_PamCard::finalization},
    {WS_CEP::initialization, WS_CEP::finalization},
    {WSIntegracaoRavex::initialization, WSIntegracaoRavex::finalization},
    {WSIntegracaoRavexHttpGet::initialization, WSIntegracaoRavexHttpGet::finalization},
    {WSIntegracaoRavexHttpPost::initialization, WSIntegracaoRavexHttpPost::finalization},
    {WSIntegracaoSafeTrace::initialization, WSIntegracaoSafeTrace::finalization},
};

// The registries live as long as the process. The first load fills them; its LibExit runs the
// units' finalizations once. A later load in the same process (the tests load the module many times)
// finds them filled and neither registers again nor steps the counters a second time.
bool inicializadas = false;
bool finalizadas = false;

}  // namespace

void RegistraArea() {
    if (!inicializadas) {
        for (const Unidade& u : kUnidades) u.inicializa();
        inicializadas = true;
    }
    monitoring::RegistraMonitoramento();
}

void EncerraArea() {
    if (!inicializadas || finalizadas) return;
    for (auto u = std::rbegin(kUnidades); u != std::rend(kUnidades); ++u) u->finaliza();
    finalizadas = true;
}

}  // namespace integrations
