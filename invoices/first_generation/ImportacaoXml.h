#pragma once
// The supplier-XML acquisition dialog TF_Dados_XML that the first-generation list owns: it imports
// the XML the user picks for one company into a new incoming invoice. Its own area installs it;
// until then the module's dialog refuses the import with a Portuguese error.
#include <functional>
#include <memory>

#include "platform/data/Variant.h"
#include "platform/ui/Form.h"

namespace invoices {

class ImportacaoXml {
public:
    virtual ~ImportacaoXml() = default;
    // The dialog itself, owned by the list form; showing while an import from it runs.
    virtual ui::Form* Tela() = 0;
    virtual void ImportaXML(ui::Component* Sender, const data::Variant& CodigoEmpresa) = 0;
};

using FabricaImportacaoXml = std::function<std::unique_ptr<ImportacaoXml>(ui::Component* owner)>;
void InstalaFabricaImportacaoXml(FabricaImportacaoXml fabrica);
std::unique_ptr<ImportacaoXml> CriaImportacaoXml(ui::Component* owner);

inline constexpr const char* kImportacaoXmlIndisponivel =
    "A tela de importação do XML do fornecedor (TF_Dados_XML) não faz parte desta versão do módulo.";

}  // namespace invoices
