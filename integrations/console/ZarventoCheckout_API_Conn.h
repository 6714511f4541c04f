#pragma once
// The REST connection for the APIs of the integration console addressed by their id: a JSON body with
// any of the five verbs, HTTP Basic or a bearer token, a 30 s time-out, one log row per exchange, and
// the stand-in reply of a payment link that no longer exists. It never raises: failures come back as
// the error object's JSON text.
//
//   TZarventoCheckoutConn c;                           // its own connection, role and NLS settings
//   int status = 0; std::string retorno;
//   c.RequestJson("3", "U", "pedidos", "CapturarTransacao", "77", JsonOrdenado::object(),
//                 "ORD1/capture", status, retorno, "U", TAutenticacao::OAUTH2, false, true);
#include <memory>
#include <string>

#include "integrations/console/Integracao.h"
#include "platform/db/Session.h"

namespace integrations::console {

enum class TAutenticacao { BASIC = 0, OAUTH2 = 1 };

class TZarventoCheckoutConn {
public:
    // FDConnectionBeforeConnect and FDConnectionAfterConnect: the module's connection parameters, the
    // role, the NLS settings.
    TZarventoCheckoutConn();
    ~TZarventoCheckoutConn();

    bool RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso);
    // AIdAPI must be a whole number.
    std::string RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso);
    std::string RetornaOperacao(const std::string& AOperacao) { return console::RetornaOperacao(AOperacao); }

    // "OK", or the error object's JSON text; AJsonRetorno gets the reply, AStatusCode the status. With
    // AVerificaVigencia and not ADataVigente, a 404 without reply stands for an expired link.
    std::string RequestJson(const std::string& AIdAPI, const std::string& AOperacao, const std::string& AServico,
                            const std::string& ARecurso, const std::string& Aid_integracao, const JsonOrdenado& AJson,
                            const std::string& AParametro, int& AStatusCode, std::string& AJsonRetorno,
                            const std::string& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                            bool ADataVigente);

    static JsonOrdenado RetornaJsonLinkExpirado();

    db::Session& Conexao() { return *conexao_; }

private:
    void GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso, TMetodoIntegracao AMetodo,
                            int AStatusCode, const std::string& AChave, const std::string& AJsonEnvio,
                            const std::string& AJsonRetorno, const std::string& AIdentificador,
                            const std::string& AMensagem = "");

    std::unique_ptr<db::Session> conexao_;
};

// A whole number as the console's ids are written; raises for any other text.
double IdInteiro(const std::string& AId);

}  // namespace integrations::console
