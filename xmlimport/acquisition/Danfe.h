#pragma once
// The printed NF-e (DANFE) of the mapping screens' "&DANFE" button: the document server is asked for
// the address of the PDF of a key, the PDF is downloaded into a file of its own in the user's
// temporary folder and opened through the shell. The current screens ask through the open invoice
// list's client, the first-generation screens (and the NF-e 2.00 screen) through the acquisition
// dialog's.
#include <string>

#include "platform/net/HttpClient.h"

namespace xmlimport::engine {
class TF_Mapeamento;
}

namespace xmlimport::acquisition {

// Asks `cliente` at serverUrl for the key's DANFE, downloads and opens it; returns the file's path.
// A refused request, an answer that is no http or https address, a failed download or a body that
// is no PDF raise a Portuguese error and open nothing.
std::string AbreDanfe(net::HttpClient& cliente, const std::string& serverUrl, const std::string& chave);

// btnPreviewClick of a screen.
void btnPreviewClick(engine::TF_Mapeamento& tela);

inline constexpr const char* kDanfeSemLista =
    "Não foi possível solicitar o DANFE: a tela de Notas de Entrada não está aberta.";
inline constexpr const char* kDanfeSemDialogo =
    "Não foi possível solicitar o DANFE: a tela Dados XML não está aberta.";

}  // namespace xmlimport::acquisition
