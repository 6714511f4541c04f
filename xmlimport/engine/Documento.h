#pragma once
// Binding the loaded text to the document model of a profile, and what every caller reads at once:
// the issuer's and the recipient's tax ids (CNPJ, or CPF when the CNPJ is empty).
#include <string>

#include "platform/xml/bind/BoundDocument.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

struct DocumentoLigado {
    xml::bind::BoundNode* raiz = nullptr;
    std::string cnpjEmitente;
    std::string cnpjDestinatario;
};

// Raise the binding core's "Interface not supported" for a document of another kind.
DocumentoLigado LigaNFe(ModeloNFe modelo, xml::bind::BoundDocument& doc);
DocumentoLigado LigaCTe(ModeloCTe modelo, xml::bind::BoundDocument& doc);

}  // namespace xmlimport::engine
