#pragma once
// The webhook JSON client: sends one JSON document to an API of the integration console (by name)
// with HTTP Basic, checks that the reply carries "status" and "message", and logs the exchange.
//
//   TConexao c;                                        // opens its own database connection
//   int status = 0;
//   std::string r = c.RequestJson("ZarventoWebhooks", "I", "Reclassificacao", "123", doc, status, "U", "N");
//
// The look-ups of the API run on its own connection; the resource look-ups, the sequence and the log
// run on the module's session, the log through its surviving writes: they stay when the caller rolls
// its transaction back, never commit it, and a later exchange of the same open transaction sees them.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "integrations/console/Integracao.h"
#include "platform/db/Session.h"

namespace integrations::console {

class TConexao {
public:
    // DataModuleCreate: the connection of its own, with the role enabled (ConexaoAfterConnect).
    TConexao();
    ~TConexao();

    // An API whose name contains ANomeApi, with a url, has the resource (names without regard to case).
    bool RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso);
    // The resource's service path; ANomeRecurso itself when there is no such resource.
    std::string RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso);
    std::string RetornaOperacao(const std::string& AOperacao) { return console::RetornaOperacao(AOperacao); }
    JsonOrdenado RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                 const std::string& Aid_integracao) {
        return console::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
    }

    // Sends AJson to the API's url + "/" + AServico with the verb of AOperacao's letter and logs it
    // under the word of AMetodoLog's letter and the key Aid_integracao. AJsonRetorno "N" asks for the
    // reply's status ("OK", else its message raised), anything else for the whole reply. HTTP error
    // statuses come back as the result; other failures are logged and raised.
    std::string RequestJson(const std::string& ANomeApi, const std::string& AOperacao, const std::string& AServico,
                            const std::string& Aid_integracao, const JsonOrdenado& AJson, int& AStatusCode,
                            const std::string& AMetodoLog, const std::string& AJsonRetorno);

    db::Session& Conexao() { return *conexao_; }

private:
    std::string RetornaNomeRecurso(const std::string& ANomeApi, const std::string& AServico);
    void GravaLogIntegracao(const std::string& AServico, TMetodoIntegracao AMetodo, int AStatusCode,
                            const std::string& AChave, const std::string& AJsonEnvio,
                            const std::string& AJsonRetorno, const std::string& AIdentificador,
                            const std::string& ANomeApi, const std::string& AMensagem);

    std::unique_ptr<db::Session> conexao_;
};

}  // namespace integrations::console
