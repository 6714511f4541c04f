#pragma once
// A fresh database with the real schema registered as "Data_Base", companies whose document-server
// parameters point at a fake server, a scripted agent and a client whose log lines are kept.
#include <string>
#include <utility>
#include <vector>

#include "database/TestDatabase.h"
#include "edoc/server/DocServerClient.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/edoc/FakeDocServer.h"

namespace edoctest {

struct ParametrosEmpresa {
    std::string cnpj = "12.345.678/0001-90";
    std::string host = "127.0.0.1";
    int porta = 0;
    std::string grupo = "G1";
    std::string usuario = "u";
    std::string senha = "s";
    std::string delimitador = "|";
};

class CenarioEdoc {
public:
    CenarioEdoc();
    ~CenarioEdoc();
    db::Session& s() { return t.session(); }

    // The company row and its document-server parameters (an empty text is stored as NULL).
    void empresa(int codigo, const ParametrosEmpresa& p);
    // The parameters of a company pointing at `server`.
    void empresa(int codigo, const FakeDocServer& server, ParametrosEmpresa p = {});
    // A client with short time-outs, every line of its HTTP log and of the manager's log kept.
    edoc::server::DocServerClient& cliente(net::HttpOptions opcoes = {});

    database::TestDatabase t;
    ui::ScriptedAgent agente;
    std::vector<std::string> logHttp;
    std::vector<std::pair<std::string, ui::Color>> logManager;

private:
    std::unique_ptr<edoc::server::DocServerClient> cliente_;
};

// The loader's box text for a refusal.
std::string caixaDeErro(const std::string& erro);

}  // namespace edoctest
