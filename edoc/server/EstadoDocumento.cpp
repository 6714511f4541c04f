/*
 * Builds and runs the PL/SQL block that writes a document's state under replication, and splits
 * the server's cancellation reply into its three parts.
 */
#include "edoc/server/EstadoDocumento.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Types.h"

namespace edoc::server {

std::string blocoComReplicacao(const std::string& atualizacao, const std::string& depois) {
    std::string b =
        "BEGIN\n"
        "  BEGIN\n"
        "    KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
        "    " +
        atualizacao +
        "\n"
        "    COMMIT;\n"
        "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "  EXCEPTION\n"
        "    WHEN OTHERS THEN\n"
        "      KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "      RAISE;\n"
        "  END;\n";
    // By now the first update is committed and replication is off, so a failure here cannot undo
    // that update. Both fragments must bring their own semicolons.
    if (!depois.empty()) b += "  " + depois + "\n  COMMIT;\n";
    return b + "END;";
}

void executarComReplicacao(const std::string& atualizacao, const std::string& depois, const db::Params& valores,
                           const std::string& prefixo) {
    try {
        db::database("Data_Base").execute(blocoComReplicacao(atualizacao, depois), valores);
    } catch (const ui::AgentFailure&) {
        // Caught ahead of the general handler so that it passes on unchanged, without the prefix.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(prefixo + e.what());
    }
}

RetornoCancelamento separarRetornoCancelamento(const std::string& retorno, const std::string& delimitador) {
    RetornoCancelamento r;
    // Searching for an empty delimiter would match at 0 and put the whole reply in mensagem.
    if (delimitador.empty()) {
        r.protocolo = retorno;
        return r;
    }
    auto p = retorno.find(delimitador);
    if (p == std::string::npos) {
        r.protocolo = retorno;
        return r;
    }
    r.protocolo = retorno.substr(0, p);
    const std::string resto = retorno.substr(p + delimitador.size());
    p = resto.find(delimitador);
    if (p == std::string::npos) {
        r.codigo = resto;
        return r;
    }
    r.codigo = resto.substr(0, p);
    // With "|", the reply "12|101|a|b" gives "12", "101" and "a|b".
    r.mensagem = resto.substr(p + delimitador.size());
    return r;
}

}  // namespace edoc::server
