// The console's common machinery: the validation before an operation, authentication per service,
// the request routine, the status messages, single values out of a reply, the integration log
// writer, the progress log and the order checks of the route import.
#include <cctype>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "integrations/console/ConexaoPropria.h"
#include "integrations/monitoring/Extensoes.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/db/Session.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/Url.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_Consultas.h"

namespace integrations::monitoring {

namespace {

// Looks the connection up by name on each call rather than keeping it, and turns a missing one
// into an exception. Callers can therefore use the reference without a null check.
db::Session& sessao() {
    db::Session* s = db::findDatabase("Data_Base");
    if (!s) throw std::runtime_error("Não há conexão com o banco de dados.");
    return *s;
}

std::string maiusculas(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of accented UTF-8 letters become where char is signed. Those letters are several
    // bytes long, so this byte-by-byte loop is meant for ASCII names.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool vazio(const data::Field& f) { return f.IsNull() || f.AsString().empty(); }

// The local clock to the second, as the log's date columns keep it.
double agora() { return std::round(sys::clock().now() * 86400.0) / 86400.0; }

// The first n characters of a UTF-8 text (a character is never cut in two).
std::string primeirosCaracteres(const std::string& s, std::size_t n) {
    // i counts bytes and contados counts characters. With "São" and n = 2, "S" moves i to 1 and
    // the two-byte "ã" moves it to 3, so the result is "Sã".
    std::size_t i = 0, contados = 0;
    while (i < s.size() && contados < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length of the character. A byte that fits no
        // lead pattern counts as one character, so the loop moves on even in malformed text.
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        ++contados;
    }
    // A text that ends in the middle of a character can push i past its end, hence the limit.
    return s.substr(0, std::min(i, s.size()));
}

// Every character outside ASCII as "?", as the reply is read.
std::string paraAscii(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            ++i;
            continue;
        }
        r += '?';
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return r;
}

// Searches the pairs of an object in order: objects recursively, arrays in their first element (which
// must be an object), any other pair by its trimmed name. Raises on a shape it cannot walk.
bool procuraCampo(const console::JsonOrdenado& objeto, const std::string& nome, std::string& valor) {
    // The caller's top-level value is checked here too, so a reply that is a bare list or a plain
    // value raises instead of counting as "not found".
    if (!objeto.is_object()) throw std::runtime_error("não é objeto");
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const console::JsonOrdenado& v = it.value();
        if (v.is_object()) {
            // The search goes depth first: a match inside a nested object wins over a pair of the
            // same name that comes later at the outer level. The name of an object or list is
            // itself not compared, only the pairs inside it.
            if (procuraCampo(v, nome, valor)) return true;
        } else if (v.is_array()) {
            // An empty list, or one that starts with a plain value, ends the whole search by
            // exception. A match that comes before such a list still counts: {"id":7,"erros":[]}
            // yields 7 for "id".
            if (v.empty() || !v.front().is_object()) throw std::runtime_error("lista sem objeto");
            if (procuraCampo(v.front(), nome, valor)) return true;
        } else {
            std::string chave = it.key();
            const auto i = chave.find_first_not_of(" \t\r\n");
            chave = i == std::string::npos ? "" : chave.substr(i, chave.find_last_not_of(" \t\r\n") - i + 1);
            if (maiusculas(chave) == maiusculas(nome)) {
                // Strings are returned without their quotes; numbers, booleans and null come back
                // as their JSON text, so a null pair yields "null" and not an empty text.
                valor = v.is_string() ? v.get<std::string>() : net::jsonDump(v);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

double TF_IntegracaoMonitoramentoViagens::Sequence(const std::string& ANome_Sequence) {
    return shell::ProximoSequencial(ANome_Sequence);
}

// Returns what the last ValidaParametrizacao read and does not query again, so that method has to
// run first for the current romaneio.
int TF_IntegracaoMonitoramentoViagens::StatusRomaneio() { return statusLido_; }

// -- validation --------------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const std::string& AIntegracao) {
    Q_ValidaStatusRomaneio.Close();
    Q_ValidaStatusRomaneio.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_ValidaStatusRomaneio.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
    Q_ValidaStatusRomaneio.Open();
    // No row, a null or a text without leading digits all end up as 0, which check 8 treats as a
    // trip that was not sent.
    statusLido_ = Q_ValidaStatusRomaneio.IsEmpty()
                      ? 0
                      : std::atoi(Q_ValidaStatusRomaneio.FieldByName("status_monitoramento").AsString().c_str());
    const int status = statusLido_;
    const std::string& acao = actionButton;
    const std::string& layout = AIntegracao;
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    const std::string naoParametrizada =
        "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
        "Comerciais, aba Sistema Monitoramento";
    // A missing parameter row counts the same as an empty column, so the "not configured" checks
    // refuse in both cases.
    auto nulo = [this](const char* coluna) {
        return Q_Parametros.IsEmpty() || Q_Parametros.FieldByName(coluna).IsNull();
    };
    const bool pathfind = layout == "P", trafegus = layout == "T", ravex = layout == "X";
    const std::string tituloRomaneio = pathfind ? "Validação Romaneio Pathfind" : "Validação Romaneio Trafegus";

    if (pathfind) {
        // Both queries are opened for layout "P" only. Checks 11 and 12 test pathfind before they
        // touch them, and that order must stay, or the other layouts would read queries that were
        // not opened for this romaneio.
        for (data::Query* q : {&Q_ValidaRotaIdRomaneio, &Q_ValidaRotaMonitoramentoPOI}) {
            q->Close();
            q->ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
            q->ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
            q->Open();
        }
    }

    // The checks in their order. A check whose refusal names no title leaves vRecurso as it was.
    struct Verificacao {
        int numero;
        // Receives the refusals recorded so far, indexed by check number, so a check can stay
        // quiet when an earlier one already explains the problem.
        std::function<bool(const std::vector<bool>& recusadas)> recusa;
        std::string titulo, identificador, mensagem;
        bool mantemTitulo = false;
    };
    auto pedidoSemId = [this] {
        return Q_ValidaRotaIdRomaneio.IsEmpty() ? std::string()
                                                : Q_ValidaRotaIdRomaneio.FieldByName("sequencial_pedido").AsString();
    };
    // min() over no rows gives null, which becomes an empty text. The query runs only when check
    // 12 refuses, because the lambda is called while that message is built.
    auto primeiroPedido = [this] {
        const db::Value v = sessao().scalar(
            "select min(sequencial_pedido) from korva_ven.pedido\n"
            " where sequencial_romaneio = :sequencial_romaneio and codigo_empresa = :codigo_empresa",
            {{"sequencial_romaneio", db::Value(vSequencialRomaneio)},
             {"codigo_empresa", db::Value(static_cast<long long>(vCodigoEmpresa))}});
        return v.isNull() ? std::string() : TextoNumero(v.asDouble());
    };
    // Order matters here: check 2 looks at the result of 1, check 5 at that of 4, and check 12 at
    // all before it, so a check must come after those it reads. The same status can mean different
    // things per layout: with status 3 and "Envia", check 9 reports "Viagem Liberada" for "P" but
    // "Atenção Viagem Cancelada" for "T".
    const std::vector<Verificacao> verificacoes = {
        {1, [&](auto&) { return pathfind && nulo("id_api_carga_pathfind"); }, "Parametrização", "API não encontrada",
         naoParametrizada},
        {2, [&](auto& r) { return pathfind && !r[1] && status != 3 && acao == "Cancela"; }, "Validação Romaneio ",
         "Viagem não liberada", "Atenção viagem não liberada!"},
        {3, [&](auto&) { return ravex && nulo("id_api_ravex"); }, "Parametrização", "API não encontrada", naoParametrizada},
        {4, [&](auto&) { return trafegus && nulo("id_api_carga_trafegus"); }, "Parametrização", "API não encontrada",
         naoParametrizada},
        {5, [&](auto& r) { return trafegus && !r[4] && nulo("codigo_pgr_padrao"); }, "Parametrização",
         "Código PGR Padrão não encontrada",
         "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
         "Parâmetros Comerciais, aba Sistema Monitoramento"},
        {6, [&](auto&) { return trafegus && status == 1 && acao == "Envia"; }, "Validação Romaneio Trafegus", romaneio,
         "Atenção Viagem Agendada, utilize a opção resolve!"},
        {7, [&](auto&) { return trafegus && status == 3 && acao == "Cancela"; }, "Validação Romaneio Trafegus", romaneio,
         "Atenção, Viagem Cancelada"},
        {8, [&](auto&) { return !ravex && status == 0 && acao == "Resolve"; }, tituloRomaneio, romaneio,
         "Atenção, viagem não enviada, utilize o botão Envia", !pathfind && !trafegus},
        {9, [&](auto&) { return (pathfind || trafegus) && status == 3 && (acao == "Envia" || acao == "Resolve"); },
         tituloRomaneio, romaneio, pathfind ? "Viagem Liberada" : "Atenção Viagem Cancelada"},
        {10, [&](auto&) { return (pathfind || trafegus) && status == 2 && acao == "Envia"; }, tituloRomaneio, romaneio,
         pathfind ? "Viagem em Liberação, utilize a opção Resolve" : "Atenção Viagem Enviada!"},
        {11, [&](auto&) { return pathfind && !Q_ValidaRotaIdRomaneio.IsEmpty(); }, "Validação Romaneio",
         "Pedido sem id de monitoramento", ""},
        {12,
         [&](auto& r) {
             // This check's own entry is still false at this point, so alguma covers just the
             // earlier checks. The missing POI is reported only when nothing else was refused.
             bool alguma = false;
             for (bool b : r) alguma = alguma || b;
             return pathfind && !alguma && Q_ValidaRotaMonitoramentoPOI.IsEmpty();
         },
         "Validação Romaneio", "Pedido sem poi de monitoramento", ""},
    };
    // Thirteen entries let the check numbers 1 to 12 serve directly as indexes; entry 0 stays
    // false. A new check with a higher number needs a larger vector.
    std::vector<bool> recusadas(13, false);
    for (const Verificacao& v : verificacoes) {
        if (!v.recusa(recusadas)) continue;
        // Must be set before the next check runs, since later checks read it.
        recusadas[v.numero] = true;
        std::string mensagem = v.mensagem;
        // The texts of checks 11 and 12 name an order, so they are put together only after the
        // refusal, when a row or a query result is needed. Their entries in the table are left
        // empty for that reason.
        if (v.numero == 11) mensagem = "Atenção, pedido " + pedidoSemId() + " não possui id de monitoramento informado ";
        if (v.numero == 12) mensagem = "Atenção, pedido " + primeiroPedido() + " não possui poi de monitoramento informado ";
        // 999 is the module's own code for a failure without an HTTP reply; GravaLogIntegracao
        // files it as "Integração Pendente (Falha)".
        vStatusCode = 999;
        if (!v.mantemTitulo) vRecurso = v.titulo;
        vJsonEnvio.clear();
        vIdentificador = v.identificador;
        exibirLog(mensagem, ui::clRed);
        vErro = true;
    }
    // Puts the query back on its first row for whoever reads it after the validation.
    if (pathfind && Q_ValidaRotaMonitoramentoPOI.Active()) Q_ValidaRotaMonitoramentoPOI.First();
    for (bool b : recusadas)
        if (b) return false;
    return true;
}

// -- authentication ----------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const std::string& ARecurso) {
    Q_ParametrosIntegracao.Close();
    Q_ParametrosIntegracao.ParamByName("id_integracao_api").SetAsFloat(AIdAPI);
    Q_ParametrosIntegracao.ParamByName("nome_recurso").SetAsString(ARecurso);
    Q_ParametrosIntegracao.Open();
    const bool linha = !Q_ParametrosIntegracao.IsEmpty();
    // This check and the next both run before the abort, so the user sees both messages when there
    // is no row at all.
    if (!linha || vazio(Q_ParametrosIntegracao.FieldByName("usuario")) ||
        vazio(Q_ParametrosIntegracao.FieldByName("senha"))) {
        RegistraFalha(999, "Authenticate", "", "Autenticação Pendente");
        exibirLog("Atenção, recurso login não parametrizado no Console de Integração", ui::clRed);
        vErro = true;
    }
    // Only the requested name is put in capitals, so the query has to deliver nome_recurso in
    // capitals for the two to match.
    if (!linha || Q_ParametrosIntegracao.FieldByName("nome_recurso").AsString() != maiusculas(ARecurso)) {
        RegistraFalha(999, "Authenticate", "", "Recurso Pendente");
        exibirLog("Atenção, recurso " + ARecurso + " não parametrizado na API " + TextoNumero(AIdAPI) +
                      ", verifique no console de Integração.",
                  ui::clRed);
        vErro = true;
    }
    // The lines below read fields of the loaded row, so execution must not go past this point
    // without one.
    if (vErro) ui::Abort();

    const std::string usuario = Q_ParametrosIntegracao.FieldByName("usuario").AsString();
    const std::string senha = Q_ParametrosIntegracao.FieldByName("senha").AsString();
    // Kept so that SemSegredos can mask the password in log lines and stored JSON from here on.
    senhaApi_ = senha;
    const std::string layout = Layout();
    if (layout != "P" && layout != "X") {
        autenticador_ = Autenticador::Basic;
        usuarioBasic_ = usuario;
        senhaBasic_ = senha;
        return true;
    }

    bool resultado = true;
    Q_ValidaToken.Close();
    Q_ValidaToken.ParamByName("id_integracao_api").SetAsFloat(AIdAPI);
    Q_ValidaToken.ParamByName("nome_recurso").SetAsString(ARecurso);
    Q_ValidaToken.Open();
    bool valido = false;
    if (!Q_ValidaToken.IsEmpty() && !vazio(Q_ValidaToken.FieldByName("token")) &&
        !Q_ValidaToken.FieldByName("ponteiro").IsNull()) {
        // Valid for 120 minutes from the resource's last logged exchange, to the second.
        const double validade = Q_ValidaToken.FieldByName("ponteiro").AsDateTime().serial + 120.0 / 1440.0;
        // Both sides are rounded to whole seconds, so the limit itself still counts: with a last
        // exchange at 10:00:00 the token is accepted up to and including 12:00:00, and a login is
        // made from 12:00:01.
        valido = std::llround(sys::clock().now() * 86400.0) <= std::llround(validade * 86400.0);
    }
    if (valido) {
        accessToken = Q_ValidaToken.FieldByName("token").AsString();
    } else {
        const std::string endereco = EnderecoRecurso();
        const std::string chave = TextoNumero(vSequencialRomaneio);
        std::string corpo, corpoLog;
        net::FormFields formulario;
        console::JsonOrdenado login = console::JsonOrdenado::object();
        if (layout == "X") {
            // Layout "X" logs in with form fields instead of JSON. They carry the password, so the
            // log gets "{}" in place of the body.
            formulario = {{"password", senha}, {"username", usuario}, {"grant_type", "password"}};
            corpoLog = "{}";
        } else {
            login["operationCode"] = Q_ParametrosIntegracao.FieldByName("operador").AsString();
            login["userCode"] = usuario;
            // The log copy is taken before the password goes in as "uuid". Moving this line below
            // that assignment would put the password into the logged text.
            corpoLog = net::jsonDump(login);
            login["uuid"] = senha;
            corpo = net::jsonDump(login);
        }
        // The login request must go out without credentials; otherwise the Basic user or the old
        // token of an earlier call would be sent along.
        autenticador_ = Autenticador::Nenhum;
        try {
            Requisicao("POST", endereco, corpo, false, layout == "X" ? &formulario : nullptr);
            const net::Json j = net::parseJson(restResponse.Content);
            const char* par = layout == "X" ? "access_token" : "token";
            // Requisicao raises only from status 500 up, so a login refused with a 4xx gets this
            // far and is caught by the missing token.
            if (!j.is_object() || !j.contains(par) || !j[par].is_string() || j[par].get<std::string>().empty())
                throw std::runtime_error("Token não recebido.");
            // Assigned before the log is written, so that SemSegredos already knows the new token
            // and masks it in the stored reply.
            accessToken = j[par].get<std::string>();
            // Saved on the API's row and not on the resource's, using the id of the row loaded
            // above.
            sessao().execute("update korva_mat.integracao_api set token = :token where id_integracao_api = :id",
                             {{"token", db::Value(accessToken)},
                              {"id", db::Value(Q_ParametrosIntegracao.FieldByName("id_integracao_api").AsFloat())}});
            GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, chave, corpoLog,
                               restResponse.Content, "Atualização Token");
        } catch (const std::exception&) {
            // Requisicao clears restResponse before sending, so the status and text used here
            // belong to this login and not to an earlier call.
            RegistraFalha(restResponse.StatusCode, "Authenticate", corpoLog, "Validação Token Pendente");
            exibirLog("Erro ao executar " + restResponse.Content, ui::clRed);
            vErro = true;
            resultado = false;
            try {
                GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 999, chave, corpoLog,
                                   restResponse.Content, "Atualização Token Falha");
            } catch (const std::exception&) {
                // The failure is on screen already; a log that cannot be written changes nothing.
            }
        }
    }
    // Set after a failed login too, so callers must go by the returned value and not by the
    // authenticator.
    autenticador_ = Autenticador::Bearer;
    return resultado;
}

// -- requests ------------------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::RegistraFalha(int AStatusCode, const std::string& ARecurso,
                                                      const std::string& AJsonEnvio, const std::string& AIdentificador) {
    vStatusCode = AStatusCode;
    vRecurso = ARecurso;
    vJsonEnvio = SemSegredos(AJsonEnvio);
    vIdentificador = AIdentificador;
}

// Loads a resource's parameters without touching the authenticator. With aborta the first problem
// ends the operation; without it both problems are shown and the result is false. It shares
// Q_ParametrosIntegracao with Autenticacao, so each call changes the resource whose address
// EnderecoRecurso returns.
bool TF_IntegracaoMonitoramentoViagens::LeRecurso(double AIdAPI, const std::string& ANomeRecurso, bool aborta) {
    Q_ParametrosIntegracao.Close();
    Q_ParametrosIntegracao.ParamByName("id_integracao_api").SetAsFloat(AIdAPI);
    Q_ParametrosIntegracao.ParamByName("nome_recurso").SetAsString(ANomeRecurso);
    Q_ParametrosIntegracao.Open();
    const bool linha = !Q_ParametrosIntegracao.IsEmpty();
    bool ok = true;
    if (!linha || vazio(Q_ParametrosIntegracao.FieldByName("usuario")) ||
        vazio(Q_ParametrosIntegracao.FieldByName("senha"))) {
        RegistraFalha(999, ANomeRecurso, "", "Autenticação Pendente");
        exibirLog("Atenção, recurso login não parametrizado no Console de Integração", ui::clRed);
        vErro = true;
        if (aborta) ui::Abort();
        ok = false;
    }
    if (!linha || Q_ParametrosIntegracao.FieldByName("nome_recurso").AsString() != maiusculas(ANomeRecurso)) {
        RegistraFalha(999, ANomeRecurso, "", "Recurso Pendente");
        exibirLog("Atenção, recurso " + ANomeRecurso + " não parametrizado na API " + TextoNumero(AIdAPI) +
                      ", verifique no console de Integração.",
                  ui::clRed);
        vErro = true;
        if (aborta) ui::Abort();
        ok = false;
    }
    // Done even when a check failed, so that the password of the loaded row is masked in later
    // messages.
    if (linha) senhaApi_ = Q_ParametrosIntegracao.FieldByName("senha").AsString();
    return ok;
}

// Gives the address of the resource last loaded by LeRecurso or Autenticacao, or an empty text
// when no row is loaded.
std::string TF_IntegracaoMonitoramentoViagens::EnderecoRecurso() const {
    if (!Q_ParametrosIntegracao.Active() || Q_ParametrosIntegracao.IsEmpty()) return "";
    return Q_ParametrosIntegracao.FieldByName("recurso").AsString();
}

std::string TF_IntegracaoMonitoramentoViagens::CodificaValorUrl(const std::string& valor) {
    // The unreserved characters stay, and so does ':' (the peers read ISO times in their queries).
    std::string r = net::urlEncode(valor);
    // Undoes the encoding for the colon alone: "10:20:00" is first encoded as "10%3A20%3A00" and
    // then restored. A literal "%3A" in the value is not affected, because its percent sign has
    // become "%25".
    for (auto i = r.find("%3A"); i != std::string::npos; i = r.find("%3A", i + 1)) r.replace(i, 3, ":");
    return r;
}

std::string TF_IntegracaoMonitoramentoViagens::SubstituiNoEndereco(std::string endereco, const std::string& marcador,
                                                                   const std::string& valor) {
    // An empty marker is found at every position, so the loop below would not end.
    if (marcador.empty()) return endereco;
    const std::string codificado = CodificaValorUrl(valor);
    // The search resumes after the inserted value, so a value that happens to contain the marker
    // is not replaced again.
    for (auto i = endereco.find(marcador); i != std::string::npos; i = endereco.find(marcador, i + codificado.size()))
        endereco.replace(i, marcador.size(), codificado);
    return endereco;
}

// Sends one request with the current authenticator and returns a reference to restResponse, which
// the next call overwrites. Statuses below 500, 4xx included, come back as normal replies for the
// caller to judge, for example with ValidaStatusHTTP; from 500 up it raises.
const RespostaRest& TF_IntegracaoMonitoramentoViagens::Requisicao(const std::string& metodo, const std::string& endereco,
                                                                  const std::string& corpo, bool trafegus,
                                                                  const net::FormFields* formulario) {
    // Cleared first, so that a send that raises does not leave the previous reply behind for the
    // error handling to log.
    restResponse = RespostaRest{};
    net::HttpOptions opcoes;
    opcoes.connectTimeoutMs = 30000;
    opcoes.timeoutMs = 30000;
    opcoes.followRedirects = true;
    opcoes.caFile = console::ArquivoCertificadosIntegracao();
    opcoes.secretHeaders = {"X-App-Trafegus"};
    net::HttpClient http(opcoes);
    if (autenticador_ == Autenticador::Basic) http.setBasicAuth(usuarioBasic_, senhaBasic_);
    else if (autenticador_ == Autenticador::Bearer) http.setBearerToken(accessToken);

    net::HttpRequest pedido;
    pedido.method = metodo;
    pedido.url = endereco;
    // A form takes precedence over corpo. With neither, the request goes out with no body and no
    // content type set here.
    if (formulario) {
        pedido.setForm(*formulario);
    } else if (!corpo.empty()) {
        pedido.body = corpo;
        pedido.contentType = "application/json";
    }
    if (trafegus) {
        const sys::Secret codigo = console::Configuracoes().secret("trafegus_app_code");
        // Without a configured code the request is still sent, just without this header.
        if (!codigo.empty()) pedido.headers.push_back({"X-App-Trafegus", codigo.reveal()});
    }
    const net::HttpResponse resposta = http.send(pedido);
    // Status and body are stored before the check for 500 and above, because handlers such as the
    // one in Autenticacao read them after the exception.
    restResponse.StatusCode = resposta.status;
    restResponse.Content = resposta.body;
    if (resposta.status >= 500) throw std::runtime_error(kErroServidor + TextoNumero(resposta.status) + " " + resposta.body);
    return restResponse;
}

std::string TF_IntegracaoMonitoramentoViagens::SemSegredos(std::string texto) const {
    for (const std::string* segredo : {&senhaApi_, &senhaBasic_, &accessToken}) {
        // Very short values are left alone: masking a one-digit password would replace that digit
        // throughout the text and make the log unreadable. This also skips secrets that are not
        // set yet.
        if (segredo->size() < 3) continue;
        for (auto i = texto.find(*segredo); i != std::string::npos; i = texto.find(*segredo, i))
            texto.replace(i, segredo->size(), sys::Secret::mask);
    }
    return texto;
}

bool TF_IntegracaoMonitoramentoViagens::ChamaRequisicao(const std::string& nome, double AIdAPI,
                                                        const std::string& ARecurso) {
    // An unregistered request is a reported failure, whereas ChamaPasso skips an unregistered step
    // silently.
    if (const monitoring::Requisicao* r = RequisicaoRegistrada(nome)) return (*r)(*this, AIdAPI, ARecurso);
    RegistraFalha(999, ARecurso, "", "Recurso Pendente");
    exibirLog("Atenção! A requisição " + nome + " não faz parte desta versão do módulo.", ui::clRed);
    vErro = true;
    return false;
}

void TF_IntegracaoMonitoramentoViagens::ChamaPasso(const std::string& nome) {
    if (const Passo* p = PassoRegistrado(nome)) (*p)(*this);
}

// -- status codes and replies -----------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::ValidaStatusHTTP(int AStatusCode) {
    // Success codes, 999 and the 5xx range pass without an exception; Requisicao has already
    // raised for the last of these.
    if (AStatusCode < 400 || AStatusCode > 499) return;
    if (AStatusCode == 400 || AStatusCode == 404)
        throw std::runtime_error("Falha de Comunicação, verifique a URL no Cadastro de API");
    if (AStatusCode == 401) throw std::runtime_error("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
    if (AStatusCode == 403) throw std::runtime_error("Falha de Comunicação, verifique as regras de Acesso a Internet");
    throw std::runtime_error("Falha de Comunicação");
}

// Finds a field at any depth by name, ignoring case: for {"dados":[{"id":7}]} and "ID" it returns
// "7". Invalid JSON, a missing field and an empty value all give an empty text, so callers cannot
// tell them apart.
std::string TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const std::string& json, const std::string& value) {
    try {
        // The pairs in the order the reply has them: the first match wins.
        const console::JsonOrdenado j = console::JsonOrdenado::parse(paraAscii(json));
        std::string valor;
        if (procuraCampo(j, value, valor)) return valor;
    } catch (const std::exception&) {
    }
    return "";
}

// -- the integration log ------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const std::string& ARecurso, TMetodoIntegracao AOperacao,
                                                           double AIdAPI, int AStatusCode, const std::string& AChave,
                                                           const std::string& AJsonEnvio,
                                                           const std::string& AJsonRetorno,
                                                           const std::string& AIdentificador) {
    const std::string palavra = console::PalavraDoLog(AOperacao);
    // The word for the operation is appended to the caller's identifier, or stands alone when
    // there is none.
    const std::string identificador = AIdentificador.empty() ? palavra : AIdentificador + " " + palavra;
    const char* situacao;
    // Only a 2xx status clears this flag, so the other outcomes are stored as still to be
    // resolved.
    int resolve = 1;
    if (AStatusCode >= 200 && AStatusCode <= 299) {
        situacao = "Integração Concluida";
        resolve = 0;
    } else if (AStatusCode >= 300 && AStatusCode <= 414) {
        situacao = "Integração Pendente (Cliente)";
    } else if (AStatusCode >= 500 && AStatusCode <= 511) {
        situacao = "Integração Pendente (Servidor)";
    } else if (AStatusCode == 999) {
        situacao = "Integração Pendente (Falha)";
    } else {
        // Takes the codes between and outside the ranges above, such as 422 or 0.
        situacao = "ERRO DESCONHECIDO";
    }
    db::Session& s = sessao();
    const auto recurso = s.query(
        "select r.id_integracao_recurso from korva_mat.integracao_recurso r\n"
        " where r.id_integracao_api = :id_integracao_api and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        " order by r.id_integracao_recurso",
        {{"id_integracao_api", db::Value(AIdAPI)}, {"nome_recurso", db::Value(ARecurso)}});
    // The log row needs a resource to belong to. For an unknown one the method returns without an
    // error, before a sequence number is used up.
    if (recurso.empty()) return;
    const db::Value idRecurso = recurso.rows[0][0];
    const double id = Sequence("korva_mat.sq_integracao_log");
    // One value serves both the log row and the resource's pointer, so the two agree to the
    // second.
    const db::Value momento = db::Value::dateTime(agora());
    const std::string retorno = SemSegredos(AJsonRetorno);
    // Masking comes before the cut; the other way round, a secret split at character 2000 would no
    // longer be recognised and its first part would stay. For layout "T" the caller must have set
    // vMsgRetorno beforehand.
    const std::string mensagem = Layout() == "T" ? vMsgRetorno : primeirosCaracteres(retorno, 2000);
    s.execute(
        "insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,\n"
        "  chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)\n"
        "values (:id, :recurso, :momento, :identificador, :chave, :situacao, :envio, :retorno, :mensagem, :resolve)",
        {{"id", db::Value(id)},
         {"recurso", idRecurso},
         {"momento", momento},
         {"identificador", db::Value(identificador)},
         {"chave", db::Value(AChave)},
         {"situacao", db::Value(situacao)},
         {"envio", db::Value(SemSegredos(AJsonEnvio))},
         {"retorno", db::Value(retorno)},
         {"mensagem", db::Value(mensagem)},
         {"resolve", db::Value(static_cast<long long>(resolve))}});
    // The route import moves its own window once it went through every route; a failure logged by a
    // button (which names the resource in capitals) leaves it too.
    if (maiusculas(ARecurso) != "OBTERROTAS")
        s.execute("update korva_mat.integracao_recurso set ponteiro_integracao = :momento where id_integracao_recurso = :id",
                  {{"momento", momento}, {"id", idRecurso}});
}

// -- progress log --------------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::exibirLog(const std::string& texto, ui::Color cor) {
    // Masked once, ahead of the branch, so both the document manager and the memo receive the
    // masked line.
    const std::string linha = SemSegredos(texto);
    GerenciadorDocumentos* gerenciador = F_eDoc();
    if (gerenciador && gerenciador->Visivel()) {
        gerenciador->exibirLog(linha, cor);
        return;
    }
    memoRetorno->AddLine(linha, cor, cor != ui::clBlack);
    // Lets the window repaint during long runs. It also delivers waiting clicks and other events,
    // so their handlers may run before exibirLog returns.
    ui::application().ProcessMessages();
}

// -- order checks of the route import ---------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::VerificaPedido(const std::string& sql, const std::string& mensagem,
                                                       double ASequencialPedido, double ACodigoEmpresa) {
    const db::Value n = sessao().scalar(sql, {{"SEQUENCIAL_PEDIDO", db::Value(ASequencialPedido)},
                                              {"CODIGO_EMPRESA", db::Value(ACodigoEmpresa)}});
    if (n.isNull() || n.asInt() == 0) return false;
    exibirLog(mensagem, ui::clRed);
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::PedidoOutraEmpresa(const std::string&, double, double ASequencialPedido,
                                                           double ACodigoEmpresa) {
    // The count is inverted to fit VerificaPedido: no order with this number in this company gives
    // 1 and refuses, one found gives 0 and passes. An order that does not exist at all is
    // therefore refused with the same message.
    return VerificaPedido(
        "select case when count(*) = 0 then 1 else 0 end from korva_ven.pedido p\n"
        " where p.sequencial_pedido = :SEQUENCIAL_PEDIDO and p.codigo_empresa = :CODIGO_EMPRESA",
        "Pedido não é da empresa corrente", ASequencialPedido, ACodigoEmpresa);
}

bool TF_IntegracaoMonitoramentoViagens::PedidoVinculadoRomaneio(const std::string&, double, double ASequencialPedido,
                                                                double ACodigoEmpresa) {
    // The inner join counts only orders whose romaneio exists, so an order with an empty
    // sequencial_romaneio passes. An order of another company counts as 0 here too and is left to
    // PedidoOutraEmpresa.
    return VerificaPedido(
        "select count(*) from korva_ven.pedido p\n"
        "  join korva_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio\n"
        " where p.sequencial_pedido = :SEQUENCIAL_PEDIDO and p.codigo_empresa = :CODIGO_EMPRESA",
        "Pedido já está vinculado a um romaneio", ASequencialPedido, ACodigoEmpresa);
}

bool TF_IntegracaoMonitoramentoViagens::PedidoCancelado(const std::string&, double, double ASequencialPedido,
                                                        double ACodigoEmpresa) {
    // Both 'C' and 'R' refuse the order, under the same message.
    return VerificaPedido(
        "select count(*) from korva_ven.pedido p\n"
        " where p.sequencial_pedido = :SEQUENCIAL_PEDIDO and p.codigo_empresa = :CODIGO_EMPRESA\n"
        "   and p.situacao in ('C', 'R')",
        "Pedido cancelado", ASequencialPedido, ACodigoEmpresa);
}

}  // namespace integrations::monitoring
