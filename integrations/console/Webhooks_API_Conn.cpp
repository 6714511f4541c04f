/*
 * Sends a JSON document to an API registered in korva_mat and records the exchange. RequestJson
 * reads the address and credentials over the object's own connection, sends the request, and
 * passes the reply or the failure to GravaLogIntegracao, which writes through the module's
 * session. An HTTP refusal comes back as the reply's text, while a transport failure or a reply
 * out of format is logged and then raised. Log rows of the same resource, identifier and key form
 * a chain, in which a new exchange closes the open ones before it.
 */
#include "integrations/console/Webhooks_API_Conn.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "integrations/console/ConexaoPropria.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/Json.h"
#include "platform/sys/Clock.h"
#include "shell/U_KORVA_Consultas.h"

namespace integrations::console {

namespace {

const char* const kForaDoPadrao =
    "Atenção Json fora do padrão esperado pelo Zarvento ERP! Campos esperados: status e message, por favor verifique!";

const char* const kNaoEObjeto = "O retorno da integração não é um objeto JSON.";

// An error whose reply was kept (a reply out of format): it is logged as the reply.
struct RespostaForaDoPadrao : std::runtime_error {
    RespostaForaDoPadrao(const std::string& texto, std::string resposta)
        : std::runtime_error(texto), resposta(std::move(resposta)) {}
    std::string resposta;
};

// The module's date format keeps whole seconds.
db::Value agora() { return db::Value::dateTime(std::round(sys::clock().now() * 86400.0) / 86400.0); }

std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// Cuts blanks only; tabs and line breaks stay. Null and all-blank values both give an empty text.
std::string aparado(const db::Value& v) {
    std::string s = texto(v);
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// What the caller reads of a transport failure: a refused connection as the socket error the log
// code is taken from (10061 from the sixteenth character on); anything else (a time-out, a TLS
// failure, an unknown host) in the HTTP client's own words.
std::string textoDaFalha(const net::HttpError& e) {
    if (CodigoDaFalhaDeTransporte(e) == kConexaoRecusada) return "Socket Error # 10061\r\nConnection refused.";
    return e.what();
}

// Recovers the log code from the message alone, so it depends on the exact wording textoDaFalha
// produces. In "Socket Error # 10061" fifteen characters precede the number, and 15 + 5 gives the
// minimum length of 20. Leading white space is dropped first so that the position holds; any other
// text gives 404.
int codigoDoErro(const std::string& mensagem) {
    std::string t = mensagem;
    const auto i = t.find_first_not_of(" \r\n\t");
    t = i == std::string::npos ? std::string() : t.substr(i);
    return t.size() >= 20 && t.compare(15, 5, "10061") == 0 ? kConexaoRecusada : 404;
}

}  // namespace

// Connects at once, so constructing the object raises when the database or the role cannot be
// reached.
TConexao::TConexao() : conexao_(AbreConexaoPropria(false)) {}
TConexao::~TConexao() = default;

// RequestJson does not ask this itself; a caller that must respect the switch has to check before
// sending.
bool TConexao::RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso) {
    return shell::ExisteIntegracaoAPI(ANomeApi, ANomeRecurso);
}

std::string TConexao::RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso) {
    // The API name may match just a part of the registered name here, whereas RequestJson needs
    // the whole name. With several matches the lowest resource id wins. With none, the resource
    // name itself serves as the path.
    const auto r = SessaoDoModulo().query(
        "select r.stored_procedure\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where a.id_integracao_api = r.id_integracao_api\n"
        "   and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        "   and instr(upper(a.nome), upper(:nome_api)) > 0\n"
        "   and a.url is not null\n"
        " order by r.id_integracao_recurso",
        {{"nome_recurso", db::Value(ANomeRecurso)}, {"nome_api", db::Value(ANomeApi)}});
    if (r.empty()) return ANomeRecurso;
    return texto(r.rows[0][0]);
}

// The inverse of RetornaNomeServico, used by GravaLogIntegracao to get from the path back to the
// resource. An unknown path is returned unchanged.
std::string TConexao::RetornaNomeRecurso(const std::string& ANomeApi, const std::string& AServico) {
    const auto r = SessaoDoModulo().query(
        "select r.nome_recurso\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where a.id_integracao_api = r.id_integracao_api\n"
        "   and upper(r.stored_procedure) = upper(:servico)\n"
        "   and instr(upper(a.nome), upper(:nome_api)) > 0\n"
        "   and a.url is not null\n"
        " order by r.id_integracao_recurso",
        {{"servico", db::Value(AServico)}, {"nome_api", db::Value(ANomeApi)}});
    if (r.empty()) return AServico;
    return texto(r.rows[0][0]);
}

std::string TConexao::RequestJson(const std::string& ANomeApi, const std::string& AOperacao,
                                  const std::string& AServico, const std::string& Aid_integracao,
                                  const JsonOrdenado& AJson, int& AStatusCode, const std::string& AMetodoLog,
                                  const std::string& AJsonRetorno) {
    const std::string corpo = net::jsonDump(AJson);
    // Both operations are resolved before the try block, so an empty one raises without a request
    // or a log row. The second one only chooses the word in the log and may differ from the verb
    // sent.
    const TMetodoIntegracao metodo = MetodoDaOperacao(AOperacao);
    const TMetodoIntegracao metodoLog = MetodoDaOperacao(AMetodoLog);

    // The columns are read by position below: 2 is the address, 3 the user and 4 the password.
    // Keep their order when changing the select.
    const auto api = conexao_->query(
        "select id_integracao_api, nome, url, trim(usuario) usuario, trim(senha) senha\n"
        "  from korva_mat.integracao_api\n"
        " where upper(nome) = upper(:nome_api)",
        {{"nome_api", db::Value(ANomeApi)}});
    // This exit returns the error object without raising or logging, and leaves AStatusCode as the
    // caller set it.
    if (api.empty() || api.rows[0][2].isNull()) return net::jsonDump(RetornaJsonErro("URL API não informado."));
    const std::string url = SemBarraFinal(texto(api.rows[0][2])) + "/" + AServico;

    try {
        net::HttpOptions opcoes;
        opcoes.httpVersion = net::HttpVersion::Http11;
        opcoes.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
        opcoes.caFile = ArquivoCertificadosIntegracao();
        net::HttpClient http(opcoes);
        http.setBasicAuth(aparado(api.rows[0][3]), aparado(api.rows[0][4]));
        http.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

        net::HttpRequest pedido;
        pedido.method = VerboHttp(metodo);
        pedido.url = url;
        // A GET carries no body, yet the log still records the document that was passed in.
        if (metodo != TMetodoIntegracao::miConsulta) {
            pedido.body = corpo;
            pedido.contentType = "application/json";
        }
        const net::HttpResponse resposta = http.send(pedido);
        AStatusCode = resposta.status;

        if (!resposta.success()) {
            // The server refused the document: its reply is the result, logged, and nothing is raised.
            std::string resultado = resposta.body;
            if (resposta.status == 403 && aparado(db::Value(resultado)).empty())
                resultado = net::jsonDump(RetornaJsonErro("403 : Permissão negada"));
            GravaLogIntegracao(AServico, metodoLog, AStatusCode, Aid_integracao, corpo, resultado, "", ANomeApi, "");
            return resultado;
        }

        std::string retorno = resposta.body;
        // Peers may name the pair in Portuguese. Only the first occurrence is renamed, and 10 is
        // the length of the word with its two quotes.
        if (const auto i = retorno.find("\"mensagem\""); i != std::string::npos)
            retorno.replace(i, 10, "\"message\"");
        // This is a search in the raw text, not a check of the pairs: the two words may stand
        // anywhere, even inside a value.
        if (retorno.find("status") == std::string::npos || retorno.find("message") == std::string::npos)
            throw RespostaForaDoPadrao(kForaDoPadrao, retorno);

        // Logged before the status is judged. With "N", a reply whose status is not "OK" therefore
        // leaves this row with its HTTP code and a second one, written by the catch block, with
        // the error.
        GravaLogIntegracao(AServico, metodoLog, AStatusCode, Aid_integracao, corpo, retorno, "", ANomeApi, "");
        // Any value but "N" hands the reply over as text, unparsed. With "N" the caller gets "OK"
        // or an exception carrying the peer's message.
        if (AJsonRetorno != "N") return retorno;

        // A reply that does not parse (a peer writing its own code page, say) is refused in the
        // module's words: the parser's text would quote the bytes it stumbled on.
        net::Json j;
        try {
            j = net::parseJson(retorno);
        } catch (const net::JsonError&) {
            throw std::runtime_error(kNaoEObjeto);
        }
        if (!j.is_object()) throw std::runtime_error(kNaoEObjeto);
        // The text search above can be satisfied by a nested pair, so the top level may still lack
        // "status"; the reply is then returned as it came.
        if (!j.contains("status")) return retorno;
        const net::Json& status = j["status"];
        if (!status.is_string() || status.get<std::string>() != "OK") throw std::runtime_error(net::jsonText(j, "message"));
        return "OK";
    } catch (const std::exception& e) {
        std::string mensagem = e.what();
        std::optional<std::string> mantida;
        // Only a reply out of format brings its text along. The log then shows what the peer sent
        // as the reply and the explanation as the message; other failures are logged with the
        // error object for both.
        if (auto* fora = dynamic_cast<const RespostaForaDoPadrao*>(&e)) mantida = fora->resposta;
        if (auto* http = dynamic_cast<const net::HttpError*>(&e)) mensagem = textoDaFalha(*http);
        const int codigo = codigoDoErro(mensagem);
        // This replaces the HTTP status already stored: a reply with 200 that is out of format
        // ends as 404 for the caller and the log.
        AStatusCode = codigo;
        const std::string resultado = mantida ? *mantida : net::jsonDump(RetornaJsonErro(mensagem));
        GravaLogIntegracao(AServico, metodoLog, codigo, Aid_integracao, corpo, resultado, "", ANomeApi,
                           mantida ? mensagem : "");
        // Callers see a plain runtime_error whatever was caught, so the text is all they have to
        // tell failures apart.
        throw std::runtime_error(mensagem);
    }
}

void TConexao::GravaLogIntegracao(const std::string& AServico, TMetodoIntegracao AMetodo, int AStatusCode,
                                  const std::string& AChave, const std::string& AJsonEnvio,
                                  const std::string& AJsonRetorno, const std::string& AIdentificador,
                                  const std::string& ANomeApi, const std::string& AMensagem) {
    // The identifier is part of the key that links retries: "77" with an inclusion gives "77
    // INCLUSÃO", and an empty one gives just the word. Changing this text would leave the older
    // open rows unmatched.
    const std::string identificador =
        AIdentificador.empty() ? PalavraDoLog(AMetodo) : AIdentificador + " " + PalavraDoLog(AMetodo);
    const DesfechoIntegracao desfecho = DesfechoDoStatus(AStatusCode);
    const std::string mensagem = AMensagem.empty() ? AJsonRetorno : AMensagem;
    if (AServico.empty()) return;  // no resource has an empty path

    db::Session& modulo = SessaoDoModulo();
    // The resource of this API only: another API's resource of the same name is not this exchange's.
    const auto recurso = modulo.query(
        "select r.id_integracao_recurso\n"
        "  from korva_mat.integracao_recurso r, korva_mat.integracao_api a\n"
        " where a.id_integracao_api = r.id_integracao_api\n"
        "   and upper(a.nome) = upper(:nome_api)\n"
        "   and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        "   and instr(upper(r.stored_procedure), upper(:stored_procedure)) > 0\n"
        "   and rownum <= 1",
        {{"nome_api", db::Value(ANomeApi)},
         {"nome_recurso", db::Value(RetornaNomeRecurso(ANomeApi, AServico))},
         {"stored_procedure", db::Value(AServico)}});
    // An exchange whose resource is not registered leaves no log row, and nothing is raised.
    if (recurso.empty()) return;
    const db::Value idRecurso = recurso.rows[0][0];

    // The new id is drawn before the search because the older rows are picked by a smaller id and
    // then point to it.
    const double id = shell::ProximoSequencial("korva_mat.sq_integracao_log");
    const auto abertos = modulo.query(
        "select id_integracao_log from korva_mat.integracao_log\n"
        " where id_integracao_recurso = :id_integracao_recurso\n"
        "   and id_integracao_log < :id_integracao_log\n"
        "   and identificador = :identificador\n"
        "   and chave = :chave\n"
        "   and resolve_integracao = 1\n"
        " order by id_integracao_log",
        {{"id_integracao_recurso", idRecurso},
         {"id_integracao_log", db::Value(id)},
         {"identificador", db::Value(identificador)},
         {"chave", db::Value(AChave)}});
    // Older rows are closed whatever the new outcome, since the new row takes over the open state.
    // If row 10 failed with 500 and row 12 follows, row 10 gets 12 as its resolver and 0; row 12
    // is then inserted with 0 after a 200, or with 1 after another failure.
    for (const auto& linha : abertos.rows)
        modulo.executeSurviving(
            "update korva_mat.integracao_log set id_resolve_integracao = :novo, resolve_integracao = 0\n"
            " where id_integracao_log = :id_integracao_log",
            {{"novo", db::Value(id)}, {"id_integracao_log", linha[0]}});

    const db::Value momento = agora();
    modulo.executeSurviving(
        "insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,\n"
        "  identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)\n"
        "values (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,\n"
        "  :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao)",
        {{"id_integracao_log", db::Value(id)},
         {"id_integracao_recurso", idRecurso},
         {"timestamp_log", momento},
         {"identificador", db::Value(identificador)},
         {"chave", db::Value(AChave)},
         {"situacao", db::Value(desfecho.situacao)},
         {"json_envio", db::Value(AJsonEnvio)},
         {"json_retorno", db::Value(AJsonRetorno)},
         {"mensagem_retorno", db::Value(mensagem)},
         {"resolve_integracao", db::Value(desfecho.resolveIntegracao)}});
    // The list was read before the updates, so it still tells whether there was anything to close.
    // The resource's pointer and last message move only for an exchange that closed no older row.
    if (abertos.empty())
        modulo.executeSurviving(
            "update korva_mat.integracao_recurso set ponteiro_integracao = :agora, ultima_mensagem = :mensagem\n"
            " where id_integracao_recurso = :id_integracao_recurso",
            {{"agora", momento}, {"mensagem", db::Value(desfecho.ultimaMensagem)}, {"id_integracao_recurso", idRecurso}});
}

}  // namespace integrations::console
