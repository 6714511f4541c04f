#pragma once
// Binding the loaded text to the document model of a profile, and what every caller reads at once:
// the issuer's and the recipient's tax ids and, for a CT-e, the party that pays the freight.
#include <string>

#include "platform/xml/bind/BoundDocument.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

struct DocumentoLigado {
    xml::bind::BoundNode* raiz = nullptr;
    std::string cnpjEmitente;
    std::string cnpjDestinatario;
    // CT-e: the taker's CNPJ and which party it is ("Remetente", "Expedidor", ...).
    std::string cnpjTomador;
    std::string tipoTomador;
};

// Raise the binding core's "Interface not supported" for a document of another kind. The NF-e
// issuer is its CNPJ, else its CPF, except in the NF-e 2.00 model (CNPJ only); the recipient is
// its CNPJ, else its CPF, in every model.
DocumentoLigado LigaNFe(ModeloNFe modelo, xml::bind::BoundDocument& doc);
// A CT-e issuer is its CNPJ. The taker comes from ide/toma03/toma; a document that names the group
// "toma3" (CT-e 3.00 and later) has its toma written into toma03 first, through the bound model.
DocumentoLigado LigaCTe(ModeloCTe modelo, xml::bind::BoundDocument& doc);

}  // namespace xmlimport::engine
