#include "invoices/first_generation/ImportacaoXml.h"

#include <stdexcept>

namespace invoices {

namespace {

class ImportacaoXmlAusente : public ImportacaoXml {
public:
    explicit ImportacaoXmlAusente(ui::Component* owner) : form_(ui::createForm<ui::Form>(owner, "TF_Dados_XML")) {}
    ui::Form* Tela() override { return form_; }
    void ImportaXML(ui::Component*, const data::Variant&) override { throw std::runtime_error(kImportacaoXmlIndisponivel); }

private:
    ui::Form* form_;
};

FabricaImportacaoXml& fabrica() {
    static FabricaImportacaoXml f;
    return f;
}

}  // namespace

void InstalaFabricaImportacaoXml(FabricaImportacaoXml f) { fabrica() = std::move(f); }

std::unique_ptr<ImportacaoXml> CriaImportacaoXml(ui::Component* owner) {
    if (fabrica()) return fabrica()(owner);
    return std::make_unique<ImportacaoXmlAusente>(owner);
}

}  // namespace invoices
