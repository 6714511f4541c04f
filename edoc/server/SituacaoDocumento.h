#pragma once
// The description the database gives a document state letter (D, P, A, G, C, E).
#include <string>

namespace edoc::server {

// The first 100 characters of KORVA_NFE.DESCRICAO_SITUACAO for the letter, on "Data_Base".
std::string descricaoSituacaoNFe(const std::string& situacao);

}  // namespace edoc::server
