/*
 * Holds the rules the integration clients share, as free functions without state. One group maps
 * an operation's first letter to a method, and the method to its HTTP verb and log word; another
 * maps a status or transport failure to the outcome that is logged. The rest build the small JSON
 * objects around a document, where a bad id raises before the head is complete.
 */
#include "integrations/console/Integracao.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <stdexcept>

#include "platform/net/HttpError.h"

namespace integrations::console {

TMetodoIntegracao MetodoDaOperacao(const std::string& AOperacao) {
    if (AOperacao.empty()) throw std::runtime_error("Operação de integração não informada.");
    // Only the first character counts, and only as a capital: "INSERT" gives POST, while "insert"
    // falls through to PATCH.
    switch (AOperacao.front()) {
        case 'I': return TMetodoIntegracao::miInclusao;
        case 'U': return TMetodoIntegracao::miAlteracao;
        case 'G': return TMetodoIntegracao::miConsulta;
        case 'D': return TMetodoIntegracao::miExclusao;
        default: return TMetodoIntegracao::miPatch;
    }
}

const char* VerboHttp(TMetodoIntegracao AMetodo) {
    switch (AMetodo) {
        case TMetodoIntegracao::miInclusao: return "POST";
        case TMetodoIntegracao::miAlteracao: return "PUT";
        case TMetodoIntegracao::miConsulta: return "GET";
        case TMetodoIntegracao::miExclusao: return "DELETE";
        case TMetodoIntegracao::miPatch: break;
    }
    return "PATCH";
}

const char* PalavraDoLog(TMetodoIntegracao AMetodo) {
    switch (AMetodo) {
        case TMetodoIntegracao::miInclusao: return "INCLUSÃO";
        case TMetodoIntegracao::miAlteracao: return "ALTERAÇÃO";
        case TMetodoIntegracao::miConsulta: return "CONSULTA";
        case TMetodoIntegracao::miExclusao: return "EXCLUSÃO";
        case TMetodoIntegracao::miPatch: break;
    }
    return "PATCH";
}

DesfechoIntegracao DesfechoDoStatus(int AStatusCode) {
    if (AStatusCode >= 200 && AStatusCode <= 299) return {"Integração Concluida", "Integração OK", 0};
    // The client range ends at 414, so 404 is pending at the client, while 415 to 499 and codes
    // below 200 fall to the last line. Outcomes other than 2xx stay open with 1.
    if (AStatusCode >= 300 && AStatusCode <= 414)
        return {"Integração Pendente (Cliente)", "Integração com pendências", 1};
    if (AStatusCode >= 500 && AStatusCode <= 511)
        return {"Integração Pendente (Servidor)", "Integração com pendências", 1};
    if (AStatusCode == kConexaoRecusada)
        return {"Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1};
    return {"ERRO DESCONHECIDO", "Integração com pendências", 1};
}

int CodigoDaFalhaDeTransporte(const net::HttpError& AErro) {
    // The cast gives null for other kinds of failure, so refused() is asked only of a connect
    // error.
    const auto* conexao = dynamic_cast<const net::ConnectError*>(&AErro);
    return conexao && conexao->refused() ? kConexaoRecusada : 404;
}

JsonOrdenado RetornaJsonErro(const std::string& AMensagem) {
    JsonOrdenado j = JsonOrdenado::object();
    // The code is a text and stays "404" even when the exchange is logged with 10061.
    j["errorCode"] = "404";
    j["status"] = "Erro";
    j["message"] = AMensagem;
    return j;
}

std::string RetornaOperacao(const std::string& AOperacao) {
    // Unlike MetodoDaOperacao, an empty operation does not raise here; it counts as an update.
    if (!AOperacao.empty() && AOperacao.front() == 'D') return "delete";
    if (!AOperacao.empty() && AOperacao.front() == 'I') return "insert";
    return "update";
}

JsonOrdenado IdIntegracaoJson(const std::string& Aid_integracao) {
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow.
    bool digitos = !Aid_integracao.empty() && Aid_integracao.size() <= 18;
    for (unsigned char c : Aid_integracao) digitos = digitos && std::isdigit(c);
    if (!digitos) throw std::runtime_error("Id de integração inválido: \"" + Aid_integracao + "\".");
    return JsonOrdenado(std::stoull(Aid_integracao));
}

JsonOrdenado RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                             const std::string& Aid_integracao) {
    JsonOrdenado j = JsonOrdenado::object();
    j["documento"] = ADocumento;
    j["operacao"] = AOperacao;
    j["id_integracao"] = IdIntegracaoJson(Aid_integracao);
    return j;
}

std::string SemBarraFinal(std::string url) {
    // Just one slash goes: "base//" becomes "base/".
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace integrations::console
