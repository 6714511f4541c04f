/*
 * Sends one JSON request to an integration API chosen by its numeric id and records the exchange
 * in the log tables. Look-ups of the API, its resources and the log sequence run on the client's
 * own connection, while log writes prefer the module's session. A request goes from the operation
 * letters to the API row, the HTTP exchange and the log. From the API look-up onwards failures are
 * returned as an error JSON text instead of being raised, and success is the word "OK"; the reply
 * itself travels through an output parameter.
 */
#include "integrations/console/ZarventoCheckout_API_Conn.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "integrations/console/ConexaoPropria.h"
#include "platform/data/FormatSettings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/Json.h"
#include "platform/sys/Clock.h"

namespace integrations::console {

namespace {

// A null column becomes an empty text, so a caller that must tell the two apart has to test the
// value first.
std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// Only blanks are cut, not tabs or line ends. For "  ab " the first kept position is 2 and the
// last 3, so 3 - 2 + 1 = 2 characters remain. An all-blank text returns early, because substr
// would throw on npos.
std::string aparado(const db::Value& v) {
    std::string s = texto(v);
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// The current local date and time in ISO 8601 with milliseconds and "Z".
std::string agoraIso() {
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{sys::clock().now()}, a, m, d, h, n, s, ms);
    // The text takes 24 characters and its terminator, so the buffer has room to spare.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", a, m, d, h, n, s, ms);
    return buf;
}

// The clock counts in days, so multiplying by 86400 gives seconds. Rounding there drops the
// fraction: 0.500004 is 43200.35 seconds, becomes 43200 and returns as 0.5.
db::Value agora() { return db::Value::dateTime(std::round(sys::clock().now() * 86400.0) / 86400.0); }

// The log goes with the module's session: it survives the caller's rollback and commits nothing.
void escreveLog(db::Session& propria, const std::string& sql, const db::Params& params) {
    // The session is looked up anew for each statement; the client's own connection is used only
    // when no module session is registered.
    if (db::Session* modulo = db::findDatabase("Data_Base")) modulo->executeSurviving(sql, params);
    else propria.execute(sql, params);
}

}  // namespace

// Accepts an optional sign and 1 to 15 digits; "", "-", "12.0" and " 7" raise. Fifteen digits stay
// below 2 to the power 53, so the double holds each accepted id exactly.
double IdInteiro(const std::string& AId) {
    std::size_t i = !AId.empty() && (AId[0] == '-' || AId[0] == '+') ? 1 : 0;
    bool ok = i < AId.size() && AId.size() - i <= 15;
    for (; ok && i < AId.size(); ++i) ok = AId[i] >= '0' && AId[i] <= '9';
    if (!ok) throw std::runtime_error("'" + AId + "' is not a valid integer value");
    return std::stod(AId);
}

TZarventoCheckoutConn::TZarventoCheckoutConn() : conexao_(AbreConexaoPropria(true)) {}
TZarventoCheckoutConn::~TZarventoCheckoutConn() = default;

// One joined row is enough for a yes. An API without a url counts as not enabled even when the
// resource is listed, and an id that is not an integer raises instead of answering no.
bool TZarventoCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
    const auto r = conexao_->query(
        "select 1 existe\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where a.id_integracao_api = r.id_integracao_api\n"
        "   and a.id_integracao_api = :id_integracao_api\n"
        "   and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        "   and a.url is not null",
        {{"id_integracao_api", db::Value(IdInteiro(AIdAPI))}, {"nome_recurso", db::Value(ANomeRecurso)}});
    return !r.empty();
}

std::string TZarventoCheckoutConn::RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso) {
    const auto r = conexao_->query(
        "select stored_procedure from korva_mat.integracao_recurso\n"
        " where id_integracao_api = :id_integracao_api\n"
        "   and upper(nome_recurso) = upper(:nome_recurso)\n"
        "   and rownum <= 1",
        {{"id_integracao_api", db::Value(IdInteiro(AIdAPI))}, {"nome_recurso", db::Value(ANomeRecurso)}});
    // Only a missing resource falls back to its name. A resource whose stored_procedure is null
    // gives an empty path.
    if (r.empty()) return ANomeRecurso;
    return texto(r.rows[0][0]);
}

// Builds a reply that looks like a link with one order and one expired payment of price "0". The
// objects are filled from the inside out because each is copied into the next: a later change to
// pagamento would not reach j. The "$id" values count from the outside in.
JsonOrdenado TZarventoCheckoutConn::RetornaJsonLinkExpirado() {
    // Taken once, so that all three createdDate fields carry the same instant.
    const std::string agora = agoraIso();
    JsonOrdenado pagamento = JsonOrdenado::object();
    pagamento["$id"] = "3";
    pagamento["price"] = "0";
    pagamento["numberOfPayments"] = "1";
    pagamento["createdDate"] = agora;
    pagamento["status"] = "EXPIRED";
    JsonOrdenado pedido = JsonOrdenado::object();
    pedido["$id"] = "2";
    pedido["orderNumber"] = "";
    pedido["createdDate"] = agora;
    pedido["payment"] = pagamento;
    JsonOrdenado j = JsonOrdenado::object();
    j["$id"] = "1";
    j["productId"] = "";
    j["createdDate"] = agora;
    // The explicit array keeps orders a list although it holds a single element.
    j["orders"] = JsonOrdenado::array({pedido});
    return j;
}

// The return value tells success ("OK") from failure (an error JSON). AJsonRetorno carries the
// reply's body whenever the status is below 500, so a refusal with status 400 fills both.
std::string TZarventoCheckoutConn::RequestJson(const std::string& AIdAPI, const std::string& AOperacao,
                                               const std::string& AServico, const std::string& ARecurso,
                                               const std::string& Aid_integracao, const JsonOrdenado& AJson,
                                               const std::string& AParametro, int& AStatusCode,
                                               std::string& AJsonRetorno, const std::string& AMetodoLog,
                                               TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                               bool ADataVigente) {
    // Cleared first so that a reply from an earlier call cannot pass for this one. It stays empty
    // after a transport failure or a status of 500 and above.
    AJsonRetorno.clear();
    TMetodoIntegracao metodo, metodoLog;
    try {
        metodo = MetodoDaOperacao(AOperacao);
        metodoLog = MetodoDaOperacao(AMetodoLog);
    } catch (const std::exception& e) {
        // An unknown letter ends the call before any request, with no log row and AStatusCode
        // untouched.
        return net::jsonDump(RetornaJsonErro(e.what()));
    }
    // Serialized once, ahead of the try, because the request and both log calls need the same
    // text.
    const std::string corpo = net::jsonDump(AJson);
    std::string recebido;
    // A transport failure's own text (a time-out, a TLS failure, a refusal): the caller's result says
    // only "Erro ao executar ", the log row says what happened.
    std::string falhaDeTransporte;
    try {
        const auto api = conexao_->query(
            "select id_integracao_api, nome, trim(url) url, trim(usuario) usuario, trim(senha) senha, trim(token) token\n"
            "  from korva_mat.integracao_api where id_integracao_api = :id_integracao_api",
            {{"id_integracao_api", db::Value(IdInteiro(AIdAPI))}});
        // The emptiness test must come first, as it guards the access to row 0. The 500 is set
        // here and does not come from a server.
        if (api.empty() || api.rows[0][2].isNull()) {
            AStatusCode = 500;
            AJsonRetorno = net::jsonDump(RetornaJsonErro("URL API não informado."));
            throw std::runtime_error("URL API não informado.");
        }
        net::HttpOptions opcoes;
        opcoes.timeoutMs = 30000;
        opcoes.followRedirects = true;
        opcoes.caFile = ArquivoCertificadosIntegracao();
        net::HttpClient http(opcoes);
        http.setHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
        http.setHeader("Accept-Charset", "UTF-8, *;q=0.8");
        // Columns are read by position, so the order of the select list above decides what is sent
        // as user, password and token.
        if (AAutenticacao == TAutenticacao::BASIC) http.setBasicAuth(aparado(api.rows[0][3]), aparado(api.rows[0][4]));
        else http.setBearerToken(aparado(api.rows[0][5]));

        net::HttpRequest pedido;
        pedido.method = VerboHttp(metodo);
        // With a base "b", service "links" and parameter "77" the address is "b/links/77"; without
        // a parameter it is "b/links".
        pedido.url = SemBarraFinal(texto(api.rows[0][2])) + "/" + (AParametro.empty() ? AServico : AServico + "/" + AParametro);
        // A query carries no body, yet its document is still written to the log.
        if (metodo != TMetodoIntegracao::miConsulta) {
            pedido.body = corpo;
            pedido.contentType = "application/json";
        }
        try {
            const net::HttpResponse resposta = http.send(pedido);
            AStatusCode = resposta.status;
            // The body of such a reply is dropped: the result holds only "Erro ao executar " and
            // AJsonRetorno stays empty.
            if (resposta.status >= 500) throw std::runtime_error("");
            recebido = resposta.body;
            AJsonRetorno = resposta.body;
            if (resposta.status > 299) {
                // An empty 404 counts as an expired link only when the caller asked for the check
                // and says the date is no longer valid. The call then returns "OK" with
                // AStatusCode still 404, and the log keeps the empty reply, not the one made here.
                if (AVerificaVigencia && resposta.body.empty() && resposta.status == 404 && !ADataVigente)
                    AJsonRetorno = net::jsonDump(RetornaJsonLinkExpirado());
                else
                    throw std::runtime_error(resposta.body);
            }
        } catch (const net::HttpError& e) {
            AStatusCode = CodigoDaFalhaDeTransporte(e);
            falhaDeTransporte = e.what();
            throw std::runtime_error("Erro ao executar ");
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("Erro ao executar ") + e.what());
        }
        // The log routine swallows its standard exceptions, so a failing log cannot drop into the
        // handler below and turn a finished exchange into an error.
        GravaLogIntegracao(AIdAPI, ARecurso, metodoLog, AStatusCode, Aid_integracao, corpo, recebido, "");
        return "OK";
    } catch (const std::exception& e) {
        const std::string resultado = net::jsonDump(RetornaJsonErro(e.what()));
        // The log stores the error JSON as the reply. If the failure came before a status was set,
        // the caller's starting value of AStatusCode is logged.
        GravaLogIntegracao(AIdAPI, ARecurso, metodoLog, AStatusCode, Aid_integracao, corpo, resultado, "",
                           falhaDeTransporte);
        return resultado;
    }
}

void TZarventoCheckoutConn::GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso,
                                               TMetodoIntegracao AMetodo, int AStatusCode, const std::string& AChave,
                                               const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                                               const std::string& AIdentificador, const std::string& AMensagem) {
    try {
        // An empty ARecurso switches the log off for the exchange.
        if (ARecurso.empty()) return;
        const std::string identificador =
            AIdentificador.empty() ? PalavraDoLog(AMetodo) : AIdentificador + " " + PalavraDoLog(AMetodo);
        const DesfechoIntegracao desfecho = DesfechoDoStatus(AStatusCode);
        const auto recurso = conexao_->query(
            "select id_integracao_recurso from korva_mat.integracao_recurso\n"
            " where id_integracao_api = :id_integracao_api and upper(nome_recurso) = upper(:nome_recurso)\n"
            "   and rownum <= 1",
            {{"id_integracao_api", db::Value(IdInteiro(AIdAPI))}, {"nome_recurso", db::Value(ARecurso)}});
        if (recurso.empty()) return;
        const db::Value idRecurso = recurso.rows[0][0];
        // Drawn beforehand because the insert and the update that follows both need the id. A
        // sequence number is not given back, so a failed insert leaves a gap.
        const db::Value id = conexao_->scalar("select korva_mat.sq_integracao_log.nextval from dual");
        // One value for the log row and the resource, so ponteiro_integracao equals the
        // timestamp_log of the exchange.
        const db::Value momento = agora();
        escreveLog(*conexao_,
                   "insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,\n"
                   "  identificador, chave, situacao, resolve_integracao)\n"
                   "values (:id, :recurso, :momento, :identificador, :chave, :situacao, :resolve)",
                   {{"id", id},
                    {"recurso", idRecurso},
                    {"momento", momento},
                    {"identificador", db::Value(identificador)},
                    {"chave", db::Value(AChave)},
                    {"situacao", db::Value(desfecho.situacao)},
                    {"resolve", db::Value(desfecho.resolveIntegracao)}});
        // Must follow the insert, whose row it completes by id. Without a message of its own the
        // row repeats the reply as mensagem_retorno.
        escreveLog(*conexao_,
                   "update korva_mat.integracao_log set json_envio = :envio, json_retorno = :retorno,\n"
                   "  mensagem_retorno = :mensagem where id_integracao_log = :id",
                   {{"envio", db::Value(AJsonEnvio)},
                    {"retorno", db::Value(AJsonRetorno)},
                    {"mensagem", db::Value(AMensagem.empty() ? AJsonRetorno : AMensagem)},
                    {"id", id}});
        // Runs last, so a failure in either earlier statement leaves the resource's pointer and
        // last message unchanged.
        escreveLog(*conexao_,
                   "update korva_mat.integracao_recurso set ponteiro_integracao = :momento, ultima_mensagem = :mensagem\n"
                   " where id_integracao_recurso = :recurso",
                   {{"momento", momento}, {"mensagem", db::Value(desfecho.ultimaMensagem)}, {"recurso", idRecurso}});
    } catch (const std::exception&) {
        // The exchange is done; a log that cannot be written does not change its outcome.
    }
}

}  // namespace integrations::console
