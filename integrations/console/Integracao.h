#pragma once
// What every client of the integration console shares: the operation letters, the outcome of an
// exchange by its HTTP status, the error object that stands in for a reply that never came, and the
// head of a webhook document.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace net {
class HttpError;
}

namespace integrations::console {

// Pairs in the order they were added: the peers read documents whose pairs come in a fixed order.
using JsonOrdenado = nlohmann::ordered_json;

// Method codes in the order of their letters: I, U, G, D, anything else.
enum class TMetodoIntegracao { miInclusao = 0, miAlteracao = 1, miConsulta = 2, miExclusao = 3, miPatch = 4 };

// The method of an operation's first letter; an empty operation raises before anything is sent.
TMetodoIntegracao MetodoDaOperacao(const std::string& AOperacao);
const char* VerboHttp(TMetodoIntegracao AMetodo);     // "POST", "PUT", "GET", "DELETE", "PATCH"
const char* PalavraDoLog(TMetodoIntegracao AMetodo);  // "INCLUSÃO", ..., "PATCH"

// How an exchange is written into the log and into its resource.
struct DesfechoIntegracao {
    const char* situacao;
    const char* ultimaMensagem;
    int resolveIntegracao;  // 1: open, waiting for a later exchange of the same key
};
// 10061 is the client's own code for a connection the server refused.
inline constexpr int kConexaoRecusada = 10061;
DesfechoIntegracao DesfechoDoStatus(int AStatusCode);
// The code a transport failure is logged with: 10061 only when the peer's host refused the
// connection; a time-out, a TLS failure, an unknown host or any other failure is 404.
int CodigoDaFalhaDeTransporte(const net::HttpError& AErro);

// {"errorCode":"404","status":"Erro","message":AMensagem}, whatever the error.
JsonOrdenado RetornaJsonErro(const std::string& AMensagem);
// "delete" for an operation beginning with "D", "insert" with "I", "update" otherwise.
std::string RetornaOperacao(const std::string& AOperacao);
// The id of a document as the JSON number its digits give ("00123" -> 123). Any other text (empty,
// signs, letters, blanks) would make the document invalid JSON: it raises instead, before anything is
// sent.
JsonOrdenado IdIntegracaoJson(const std::string& Aid_integracao);
// {"documento":..., "operacao":..., "id_integracao":<number>} in this order.
JsonOrdenado RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                             const std::string& Aid_integracao);

// The API's base address with one trailing "/" cut off.
std::string SemBarraFinal(std::string url);

}  // namespace integrations::console
