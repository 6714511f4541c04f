#pragma once
// A scripted document server ("Manager eDoc") on the loopback interface, for the manager's tests:
// routes answer scripted replies, held routes answer only when released, every request is recorded
// with its query and form fields decoded. Over HTTP, or HTTPS with the test CA.
//
//   edoctest::FakeDocServer manager;
//   manager.reply("GET", "/ManagerAPIWeb/nfe/consulta",
//                 manager.linha(campos, {{"chave", key}, {"situacao", "AUTORIZADA"}}));
//   manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", edoctest::FakeDocServer::excecao("EspdX", "falhou"));
//   ... the client runs ...
//   manager.requests()[0].formulario("Justificativa");
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LoopbackServer.h"

namespace edoctest {

using Campos = std::vector<std::pair<std::string, std::string>>;

// name=value pairs of a query string or a form body, percent-decoded ("+" is a blank).
Campos decodificaCampos(const std::string& texto);
std::string decodificaPercentual(const std::string& texto);

struct RequisicaoDoc : zvtest::Request {
    Campos consultaDecodificada;
    Campos formularioDecodificado;
    // The first value of that name ("" when absent); names compared exactly.
    std::string consulta(const std::string& nome) const;
    std::string formulario(const std::string& nome) const;
    // How many fields of the form carry that name.
    std::size_t contaFormulario(const std::string& nome) const;
};

class FakeDocServer {
public:
    FakeDocServer();
    explicit FakeDocServer(const zvtest::TestCertificate& tls);

    int port() const { return server_.port(); }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>"
    std::string url() const { return server_.url(); }
    // The host as KORVA_NFE.PARAMETROS stores it: "127.0.0.1", with its scheme over HTTPS.
    std::string host() const;

    void reply(const std::string& method, const std::string& path, std::string body, int status = 200);
    void script(const std::string& method, const std::string& path, std::vector<std::string> bodies);
    void handle(const std::string& method, const std::string& path,
                std::function<zvtest::Reply(const RequisicaoDoc&)> handler);
    void hold(const std::string& method, const std::string& path) { server_.hold(method, path); }
    void release() { server_.release(); }

    std::vector<RequisicaoDoc> requests() const;
    std::size_t requestCount() const { return server_.requestCount(); }
    void clearRequests() { server_.clearRequests(); }

    // A reply line: the values of `valores` placed in the order of `campos` (the request's Campos
    // list), empty where a name has no value, joined by the delimiter.
    static std::string linha(const std::vector<std::string>& campos, const std::map<std::string, std::string>& valores,
                             const std::string& delimitador = "|");
    // "EXCEPTION" + d + name + d + message.
    static std::string excecao(const std::string& nome, const std::string& mensagem,
                               const std::string& delimitador = "|");
    // An INI-like status reply: "[Status]", then AMBIENTE, MODOATUAL, SCAN and NORMAL lines, then
    // "[Estatística]", lines joined by CR LF.
    static std::string status(const std::string& ambiente, const std::string& modoAtual, const std::string& scan,
                              const std::string& normal);
    // The CT-e manager's opening answered: the mode "NORMAL", the certificate due far ahead and a
    // homologation service in normal operation.
    void abreManagerCTe();
    // Serves `bytes` as application/pdf at a path of its own and returns its full address.
    std::string pdf(const std::string& nome, std::string bytes);

private:
    zvtest::LoopbackServer server_;
    bool tls_ = false;
};

}  // namespace edoctest
