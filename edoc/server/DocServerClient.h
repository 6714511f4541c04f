#pragma once
// The manager's one connection to the document server ("Manager eDoc"): a company's parameters, the
// Cookie line that authenticates every request, and the requests themselves.
//
//   edoc::server::DocServerClient c;                 // time-outs from the settings
//   if (!c.setarParametrosEDoc(codigoEmpresa)) return;  // the box was shown; nothing is connected
//   std::string r = c.chamar(endpoint("nfe.consulta.lote"), {{"lote", "138"}});
//   validaException(r, c.delimitador());
//
// Until a load succeeds, and after a load fails, every request is refused: a company whose
// parameters are incomplete never reaches the server another company was connected to.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edoc/server/Endpoints.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Color.h"

namespace edoc::server {

// What the HTTP library said of a failed request, kept for the error dialog's technical text and the
// log while the person reads the Portuguese text.
class DetalheTecnico {
public:
    explicit DetalheTecnico(std::string detalhe) : detalhe_(std::move(detalhe)) {}
    virtual ~DetalheTecnico() = default;
    const std::string& detalheTecnico() const { return detalhe_; }

private:
    std::string detalhe_;
};

// The document server could not be reached at its address: the text names the address in Portuguese.
// Still a net::ConnectError, so the callers that tell an unreachable server apart keep doing so.
class FalhaConexaoServidor : public net::ConnectError, public DetalheTecnico {
public:
    FalhaConexaoServidor(const std::string& texto, std::string url, bool recusada, std::string detalhe)
        : net::ConnectError(texto, std::move(url), recusada), DetalheTecnico(std::move(detalhe)) {}
};

// The document server took the request and did not answer in time: the same text with the path that
// went unanswered. Still a net::TimeoutError (the request may have reached the server).
class SilencioServidor : public net::TimeoutError, public DetalheTecnico {
public:
    SilencioServidor(const std::string& texto, std::string url, std::string detalhe)
        : net::TimeoutError(texto, std::move(url)), DetalheTecnico(std::move(detalhe)) {}
};

// "Não foi possível conectar ao servidor de documentos em HOST:PORTA": the host without its scheme.
std::string textoFalhaConexao(const std::string& host, const std::string& porta);

// The row of Q_Parametros: the document-server parameters of one company.
struct ParametrosEDoc {
    double codigo_empresa = 0;
    std::string edoc_usuario, edoc_host, edoc_porta, edoc_grupo;
    sys::Secret edoc_senha;
    std::string edoc_serie_scan, edoc_motivos_contingencia, edoc_delimitador;
    std::string cnpj;  // digits only
    std::string impressoras_edoc, versao_cte_modal, svc;
    int qtd_dias_notificacao = 50;
    std::string cidade;
    int enviar_email_boleto = 0;
    int identificacao_ambiente_nfe = 2;
    std::string id_csrt_resp_tecnico;
    int envia_hash_resp_tecnico = 0;
    int ativa_controle_epec = 0;
    int controle_epec_intervalo = 0;
};

// Values of a request by name: the placeholders of a path, the fields of a form.
using Valores = std::vector<std::pair<std::string, std::string>>;

// Where the client writes its lines: the manager's log (text, colour).
using LogManager = std::function<void(const std::string& texto, ui::Color cor)>;

class DocServerClient {
public:
    // The time-outs of the settings "edoc_connect_timeout" and "edoc_timeout" (seconds; 10 and 120).
    static net::HttpOptions opcoesPadrao(const sys::Settings& settings = sys::Settings());

    explicit DocServerClient(net::HttpOptions opcoes = opcoesPadrao(), std::string tituloCaixa = "Gerenciador e-Doc");

    // Reads the parameters of the company and connects to its server. A missing or unusable value is
    // shown in an error box titled with the manager's caption, and the client is left unconnected.
    // cnpj: the CNPJ sent in the Cookie line; the company's own when none is given.
    bool setarParametrosEDoc(double codigoEmpresa, const std::optional<std::string>& cnpj = std::nullopt);

    // Connects with parameters the caller read (the point of sale's own): the same checks in the same
    // order, raised as ErroManager instead of shown; a refusal leaves the client unconnected.
    void conectar(ParametrosEDoc p, const std::string& cnpjCookie);
    // Forgets the server, the Cookie line and the delimiter: every request is refused until a connect.
    void desconectar() { desconecta(); }

    bool conectado() const { return conectado_; }
    const std::string& ServerURL() const { return serverUrl_; }
    const std::string& delimitador() const { return delimitador_; }
    const ParametrosEDoc& parametros() const { return parametros_; }

    // GET ServerURL + a path and query the caller composed (values already encoded); the body.
    std::string get(const std::string& caminho);
    // POST ServerURL + path, fields form-encoded (UTF-8) in the order given; the body.
    std::string postForm(const std::string& caminho, const net::FormFields& campos);
    // POST of a body of name=value pairs with each value folded to one line (e-mail texts, exports).
    std::string postUmaLinha(const std::string& caminho, const net::FormFields& campos);
    // One operation of the table: its placeholders or its form fields from `valores`.
    std::string chamar(const Endpoint& e, const Valores& valores = {});

    void setLog(LogManager log) { log_ = std::move(log); }
    void exibirLog(const std::string& texto, ui::Color cor) const;

    net::HttpClient& http() { return http_; }

private:
    void desconecta();
    void exigeConexao() const;
    std::string resposta(const net::HttpResponse& r) const;
    // Runs one request; an unreachable server becomes FalhaConexaoServidor, a silent one SilencioServidor.
    net::HttpResponse pede(const std::function<net::HttpResponse()>& pedido) const;

    net::HttpClient http_;
    std::string titulo_;
    bool conectado_ = false;
    std::string serverUrl_;
    std::string delimitador_;
    ParametrosEDoc parametros_;
    LogManager log_;
};

// "http://" + host + ":" + porta; a host written with its scheme (http:// or https://) keeps it.
std::string montaServerURL(const std::string& host, const std::string& porta);
// The body of a one-text request: name=value pairs joined by "&", each value on one line and encoded.
std::string corpoUmaLinha(const net::FormFields& campos);

}  // namespace edoc::server
