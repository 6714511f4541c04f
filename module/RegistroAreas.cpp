// The one place that knows every area. The order is written out rather than left to static
// initialisers, whose order across archives is not defined: an area that installs factories into the
// seams of another comes after the area that owns them, so its factories are the ones that stay.
#include "module/RegistroAreas.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "bankslips/RegistroArea.h"
#include "edoc/RegistroArea.h"
#include "integrations/RegistroArea.h"
#include "integrations/console/Webhooks_API_Reclassificacao.h"
#include "invoices/rules/FormulariosTituloPagar.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "module/LayoutsImpressao.h"
#include "payables/RegistroArea.h"
#include "payables/TituloPagarNota.h"
#include "prints/RegistroArea.h"
#include "shell/RegistroLayouts.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/titles/DialogoAdiantamento.h"

namespace module {

namespace {

invoices::ResultadoTituloPagar resultado(const payables::ResultadoTituloNota& r) {
    invoices::ResultadoTituloPagar t;
    t.encontrado = r.encontrado;
    t.nao_gravou = r.nao_gravou;
    t.chave = r.chave;
    return t;
}

// The mapping screens' advance dialog is the invoices area's V3 dialog over the screen's own advance
// list and instalment table; freed with the object the screen releases.
class DialogoAdiantamentoMapeamento : public xmlimport::titles::DialogoTituloAdiantamento,
                                      public invoices::TitulosMapeamentoXml {
public:
    explicit DialogoAdiantamentoMapeamento(xmlimport::engine::TF_Mapeamento& tela)
        : tela_(tela), form_(ui::createForm<invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3>(&tela, *this)) {}
    ~DialogoAdiantamentoMapeamento() override { form_->Free(); }
    void SetrVALOR_TOTAL(double total) override { form_->rVALOR_TOTAL = total; }
    int ShowModal() override { return form_->ShowModal(); }
    data::Query& Q_Titulo_Adiantamento() override { return *tem(tela_.Q_Titulo_Adiantamento); }
    data::DataSet& RxMTitulos() override { return *tem(tela_.RxMTitulos); }

private:
    // A profile without the advance list never opens the dialog; one that did would be a fault here.
    template <class T>
    static T* tem(T* p) {
        if (!p) throw std::logic_error("A tela de mapeamento não tem a lista de títulos de adiantamento.");
        return p;
    }
    xmlimport::engine::TF_Mapeamento& tela_;
    invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3* form_;
};

}  // namespace

// The invoice header's save posts the stock reclassification through the integrations' client.
// (A lambda, not the function's address: std::function would keep the typeinfo of a plain function
// pointer type, which the module would then export.)
void InstalaPostReclassificacao() {
    invoices::InstalaPostReclassificacao([](const std::string& id, const std::string& operacao, const std::string& tipo,
                                            const std::string& json) {
        return integrations::console::PostReclassificacaoNaSessaoDoModulo(id, operacao, tipo, json);
    });
}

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
    InstalaPostReclassificacao();
    InstalaFormulariosTituloPagar();
    xmlimport::titles::InstalaFabricaDialogoTituloAdiantamento(
        [](xmlimport::engine::TF_Mapeamento& tela) -> std::unique_ptr<xmlimport::titles::DialogoTituloAdiantamento> {
            return std::make_unique<DialogoAdiantamentoMapeamento>(tela);
        });
}

}  // namespace module
