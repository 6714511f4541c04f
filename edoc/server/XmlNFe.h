#pragma once
// The authorised XML of an NF-e, kept on its row of KORVA_NFE.NOTA_FISCAL.
#include <optional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/server/DocServerClient.h"

namespace edoc::server {

// Stores the reply's recipient XML, or else the one the server gives for the key, in ARQUIVO_NFE of
// the note `id_documento` (inside the caller's transaction, if any). When the server answers with an
// error or cannot be asked, nothing is stored, a red line naming the key goes to the log and the
// result is false.
bool gravarXMLNFe(DocServerClient& cliente, const TRetornoManager& retorno);
// The XML gravarXMLNFe stores, read without storing it: nullopt (the log told why) when there is none.
std::optional<std::string> xmlAutorizadoNFe(DocServerClient& cliente, const TRetornoManager& retorno);

}  // namespace edoc::server
