// The one place that knows every area. The order is written out rather than left to static
// initialisers, whose order across archives is not defined: an area that installs factories into the
// seams of another comes after the area that owns them, so its factories are the ones that stay.
#include "module/RegistroAreas.h"

#include <string>

#include "bankslips/RegistroArea.h"
#include "edoc/RegistroArea.h"
#include "integrations/RegistroArea.h"
#include "integrations/console/Webhooks_API_Reclassificacao.h"
#include "invoices/RegistroArea.h"
#include "invoices/ReclassificacaoWebhook.h"
#include "module/LayoutsImpressao.h"
#include "payables/RegistroArea.h"
#include "prints/RegistroArea.h"
#include "shell/RegistroLayouts.h"
#include "xmlimport/RegistroArea.h"

namespace module {

void RegistraAreas() {
    invoices::RegistraArea();
    bankslips::RegistraArea();
    edoc::RegistraArea();
    payables::RegistraArea();
    xmlimport::RegistraArea();
    integrations::RegistraArea();
    prints::RegistraArea();

    // The lists' print action finds the module's own print exports by their configured name.
    shell::InstalaBuscaExportacao([](const std::string& nome) { return ExportacaoDeImpressao(nome); });

    // Seams between areas that neither area may fill itself, as neither includes the other.
    // (A lambda, not the function's address: std::function would keep the typeinfo of a plain function
    // pointer type, which the module would then export.)
    invoices::InstalaPostReclassificacao([](const std::string& id, const std::string& operacao, const std::string& tipo,
                                            const std::string& json) {
        return integrations::console::PostReclassificacaoNaSessaoDoModulo(id, operacao, tipo, json);
    });
}

}  // namespace module
