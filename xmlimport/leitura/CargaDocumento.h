#pragma once
// The load of a supplier's document into a mapping screen, once ExecutaWS has bound it: the header,
// the issuer's entity with its tax framing, the transport data, the first payable titles (in the
// current NF-e 4.00 screen also the supplier's advance titles) and, for a CT-e, the documents it
// carried. The items wait for the entry category.
//
// It is each profile's kCarregaDocumento hook: RegistraLeitura installs it for the five profiles
// (the area's entry does at load; a test calls it itself).
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::leitura {

void RegistraLeitura();
void CarregaDocumento(engine::TF_Mapeamento& tela);

// The texts of the framing values; another value has none.
const char* DescricaoEnquadramento(int valor);

}  // namespace xmlimport::leitura
