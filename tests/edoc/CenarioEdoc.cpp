/*
 * Sets up the database rows and the client that a document-server test runs on. The constructor
 * registers the session under the name Data_Base, empresa stores where a company's server is, and
 * cliente builds a client whose log lines collect in the scenario's vectors. Call empresa with a
 * started fake server before the client has to reach it.
 */
#include "tests/edoc/CenarioEdoc.h"

#include "platform/db/Session.h"

namespace edoctest {

CenarioEdoc::CenarioEdoc() { db::registerDatabase("Data_Base", t.session()); }

CenarioEdoc::~CenarioEdoc() {
    // The client goes before the registration, so it never outlives the database name.
    cliente_.reset();
    db::unregisterDatabase("Data_Base");
}

void CenarioEdoc::empresa(int codigo, const ParametrosEmpresa& p) {
    // Deleting first lets a test call this again for the same company to change its parameters.
    s().execute("DELETE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", codigo}});
    s().execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", codigo}});
    s().execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                " VALUES (:E, 'EMPRESA ' || :E, :C, 'SP', 'BIRIGUI')",
                {{"E", codigo}, {"C", p.cnpj}});
    s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                " EDOC_SENHA, EDOC_DELIMITADOR) VALUES (:E, :H, :P, :G, :U, :S, :D)",
                {{"E", codigo},
                 {"H", p.host},
                 {"P", p.porta ? db::Value(p.porta) : db::Value()},
                 {"G", p.grupo},
                 {"U", p.usuario},
                 {"S", p.senha},
                 {"D", p.delimitador}});
}

void CenarioEdoc::empresa(int codigo, const FakeDocServer& server, ParametrosEmpresa p) {
    p.host = server.host();
    p.porta = server.port();
    empresa(codigo, p);
}

edoc::server::DocServerClient& CenarioEdoc::cliente(net::HttpOptions opcoes) {
    // A connect time-out of 0 also becomes 2000, whereas the total one is replaced only when it
    // equals the default.
    if (!opcoes.connectTimeoutMs || opcoes.connectTimeoutMs == net::HttpOptions{}.connectTimeoutMs)
        opcoes.connectTimeoutMs = 2000;
    if (opcoes.timeoutMs == net::HttpOptions{}.timeoutMs) opcoes.timeoutMs = 5000;
    opcoes.log = [this](std::string_view linha) { logHttp.emplace_back(linha); };
    // Replaces the previous client, so a reference from an earlier call no longer holds.
    cliente_ = std::make_unique<edoc::server::DocServerClient>(std::move(opcoes));
    cliente_->setLog([this](const std::string& texto, ui::Color cor) { logManager.emplace_back(texto, cor); });
    return *cliente_;
}

std::string caixaDeErro(const std::string& erro) {
    return "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r" + erro;
}

}  // namespace edoctest
