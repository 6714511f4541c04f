/*
 * Obtains the authorised XML of an NF-e and stores it on the note's row. The XML carried by the
 * reply comes first, and the server is asked by access key when that field is empty. A server
 * failure is logged in red and ends as an absent value, which keeps the UPDATE from running.
 */
#include "edoc/server/XmlNFe.h"

#include "edoc/server/RetornoManager.h"
#include "platform/db/Session.h"
#include "platform/net/Url.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::server {

std::optional<std::string> xmlAutorizadoNFe(DocServerClient& cliente, const TRetornoManager& retorno) {
    if (!retorno.xmlDestinatario.empty()) return retorno.xmlDestinatario;
    const std::string falha = "Não foi possível gravar o XML da NF-e " + retorno.chaveAcesso + ": ";
    std::string xml;
    try {
        xml = cliente.get("/ManagerAPIWeb/nfe/xml?ChaveNota=" + net::urlEncode(retorno.chaveAcesso));
    } catch (const std::exception& e) {
        cliente.exibirLog(falha + e.what(), ui::clRed);
        return std::nullopt;
    }
    // An error reply, or an empty one, is no XML: the note keeps the one it has.
    const bool vazio = shell::AparaTexto(xml).empty();
    if (vazio || validaExceptionSemRetornarExcecao(xml)) {
        cliente.exibirLog(falha + (vazio ? std::string("o Manager eDoc não devolveu o XML.") : xml), ui::clRed);
        return std::nullopt;
    }
    return xml;
}

bool gravarXMLNFe(DocServerClient& cliente, const TRetornoManager& retorno) {
    const std::optional<std::string> xml = xmlAutorizadoNFe(cliente, retorno);
    if (!xml) return false;
    // No commit is made here. A database error is not caught, so it reaches the caller as an
    // exception and not as false.
    db::database("Data_Base")
        .execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :ARQUIVO_NFE WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL",
                 {{"ARQUIVO_NFE", *xml}, {"ID_NOTA_FISCAL", retorno.id_documento}});
    return true;
}

}  // namespace edoc::server
