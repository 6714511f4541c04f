/*
 * Connects the acquisition dialogs and two screen actions to the modules that use them, through
 * factories and hooks given as lambdas. A factory lambda builds a TF_DadosXml when it is called,
 * and the generation it passes decides which of the two dialogs comes out. The first-generation
 * form is also wrapped in an adapter, because that list talks to an interface and not to a form.
 */
#include "xmlimport/acquisition/Registro.h"

#include <memory>

#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/list/ServicosVizinhos.h"
#include "xmlimport/acquisition/Danfe.h"
#include "xmlimport/acquisition/RelatorioDivergencia.h"
#include "xmlimport/acquisition/TF_DadosXml.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::acquisition {

namespace {

// TF_Dados_XML as the first-generation list holds it; the form is the list's (its owner frees it).
class ImportacaoPrimeiraGeracao : public invoices::ImportacaoXml {
public:
    explicit ImportacaoPrimeiraGeracao(TF_DadosXml* dialogo) : dialogo_(dialogo) {}
    ui::Form* Tela() override { return dialogo_; }
    void ImportaXML(ui::Component* Sender, const data::Variant& CodigoEmpresa) override {
        dialogo_->ImportaXML(Sender, CodigoEmpresa);
    }

private:
    // Not owned: destroying the adapter leaves the form alive.
    TF_DadosXml* dialogo_;
};

}  // namespace

void RegistraAquisicao() {
    invoices::InstalaFabricaDadosXml(
        [](ui::Component* owner) -> ui::Form* { return ui::createForm<TF_DadosXml>(owner, GeracaoDialogo::Novo); });
    invoices::InstalaFabricaImportacaoXml([](ui::Component* owner) -> std::unique_ptr<invoices::ImportacaoXml> {
        return std::make_unique<ImportacaoPrimeiraGeracao>(
            ui::createForm<TF_DadosXml>(owner, GeracaoDialogo::PrimeiraGeracao));
    });
    // Hooks are registered per profile and name, hence the loop over the profiles.
    for (engine::Perfil p : engine::TodosPerfis()) {
        engine::RegistraGancho(p, "btnPreviewClick", [](const engine::EventoMapeamento& e) { btnPreviewClick(e.tela); });
        engine::RegistraGancho(p, engine::kMontaRelatorioDivergencia,
                               [](const engine::EventoMapeamento& e) { MontaRelatorioDivergencia(e.tela); });
    }
}

}  // namespace xmlimport::acquisition
