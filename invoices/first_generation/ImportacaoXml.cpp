/*
 * Supplies the XML import dialog through a replaceable factory; the default dialog has a real form
 * behind Tela() and refuses only when an import is asked for.
 */
#include "invoices/first_generation/ImportacaoXml.h"

#include <stdexcept>

#include "invoices/rules/FabricaTela.h"

namespace invoices {

namespace {

class ImportacaoXmlAusente : public ImportacaoXml {
public:
    explicit ImportacaoXmlAusente(ui::Component* owner) : form_(ui::createForm<ui::Form>(owner, "TF_Dados_XML")) {}
    ui::Form* Tela() override { return form_; }
    // The exception leaves btnImportaXMLClick before its Reabre, so the list is not read again.
    void ImportaXML(ui::Component*, const data::Variant&) override { throw std::runtime_error(kImportacaoXmlIndisponivel); }

private:
    ui::Form* form_;
};

using Fabrica = FabricaTela<ImportacaoXml, ImportacaoXmlAusente>;

}  // namespace

void InstalaFabricaImportacaoXml(FabricaImportacaoXml f) { Fabrica::Instala(std::move(f)); }

std::unique_ptr<ImportacaoXml> CriaImportacaoXml(ui::Component* owner) { return Fabrica::Cria(owner); }

}  // namespace invoices
