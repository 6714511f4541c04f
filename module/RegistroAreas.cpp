// The one place that knows every area. The order is written out rather than left to static
// initialisers, whose order across archives is not defined: an area that installs factories into the
// seams of another comes after the area that owns them, so its factories are the ones that stay.
#include "module/RegistroAreas.h"

#include <string>

#include "bankslips/RegistroArea.h"
#include "edoc/RegistroArea.h"
#include "integrations/RegistroArea.h"
#include "integrations/console/Webhooks_API_Reclassificacao.h"
#include "invoices/FormulariosTituloPagar.h"
#include "invoices/RegistroArea.h"
#include "invoices/ReclassificacaoWebhook.h"
#include "module/LayoutsImpressao.h"
#include "payables/RegistroArea.h"
#include "payables/TituloPagarNota.h"
#include "prints/RegistroArea.h"
#include "shell/RegistroLayouts.h"
#include "xmlimport/RegistroArea.h"

namespace module {

namespace {

invoices::ResultadoTituloPagar resultado(const payables::ResultadoTituloNota& r) {
    invoices::ResultadoTituloPagar t;
    t.encontrado = r.encontrado;
    t.nao_gravou = r.nao_gravou;
    t.chave = r.chave;
    return t;
}

}  // namespace

// The invoice header's due-date buttons open the payables forms.
void InstalaFormulariosTituloPagar() {
    invoices::FormulariosTituloPagar f;
    f.Adiciona = [](bool fechado, const std::function<void(data::Query&)>& preenche) {
        return resultado(payables::AdicionaTituloNota(fechado, [&preenche](data::DataSet& titulo) {
            if (preenche) preenche(static_cast<data::Query&>(titulo));
        }, true));
    };
    f.Altera = [](double chave, bool fechado) { return resultado(payables::AlteraTituloNota(chave, fechado, true)); };
    f.Exclui = [](double chave, data::Query& lista) { return resultado(payables::ExcluiTituloNota(chave, lista)); };
    invoices::InstalaFormulariosTituloPagar(std::move(f));
}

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
    InstalaFormulariosTituloPagar();
}

}  // namespace module
