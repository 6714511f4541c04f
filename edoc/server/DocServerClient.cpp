/*
 * Connects to the document server on behalf of one company and turns operations into HTTP
 * requests. setarParametrosEDoc reads the company's row and passes it to conectar, which checks
 * it, builds the address and the Cookie line, and marks the client as connected. From then on get,
 * postForm and postUmaLinha are accepted; each sends through pede, which rewords connection and
 * time-out failures, and hands the reply to resposta for its body. chamar sits above them and
 * builds the path or the form from an entry of the endpoint table. A failed load or check clears
 * the whole connection state.
 */
#include "edoc/server/DocServerClient.h"

#include <stdexcept>

#include "edoc/server/RetornoManager.h"
#include "platform/db/Session.h"
#include "platform/sys/Log.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::server {

namespace {

// Reads a setting as a whole positive number of seconds. "15" is taken; "15s" fails because only
// two of its three characters are used, "0" fails the range test, and a text that is no number or
// is too large throws inside the try. These cases all end in the log line and the default.
long segundos(const sys::Settings& settings, const std::string& nome, long padrao) {
    const std::string texto = settings.get(nome, std::to_string(padrao));
    try {
        std::size_t usados = 0;
        const long valor = std::stol(texto, &usados);
        if (usados == texto.size() && valor > 0) return valor;
    } catch (const std::exception&) {
    }
    sys::log("edoc: a configuração " + nome + " não é um número de segundos; valendo " + std::to_string(padrao));
    return padrao;
}

// The Query of the company's parameters; the financial row is optional.
constexpr const char* kSqlParametros =
    "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,"
    " P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, KORVA.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC,"
    " P.VERSAO_CTE_MODAL, P.SVC, NVL(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO, E.CIDADE,"
    " NVL(F.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO, P.CODIGO_EMPRESA,"
    " NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE, P.ID_CSRT_RESP_TECNICO,"
    " NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO, NVL(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC,"
    " NVL(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO"
    " FROM KORVA_NFE.PARAMETROS P"
    " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " LEFT JOIN KORVA_FIN.PARAMETROS F ON F.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// A company without a row gets the struct's defaults with only its code filled in; conectar then
// refuses it because the host is empty.
ParametrosEDoc leParametros(double codigoEmpresa) {
    const db::ResultSet rs = db::database("Data_Base").query(kSqlParametros, {{"CODIGO_EMPRESA", codigoEmpresa}});
    ParametrosEDoc p;
    p.codigo_empresa = codigoEmpresa;
    if (rs.empty()) return p;
    auto texto = [&](const char* c) { return rs.at(0, c).asString(); };
    auto inteiro = [&](const char* c) { return int(rs.at(0, c).asInt()); };
    p.edoc_usuario = texto("EDOC_USUARIO");
    p.edoc_host = texto("EDOC_HOST");
    p.edoc_porta = texto("EDOC_PORTA");
    p.edoc_grupo = texto("EDOC_GRUPO");
    p.edoc_senha = sys::Secret(texto("EDOC_SENHA"));
    p.edoc_serie_scan = texto("EDOC_SERIE_SCAN");
    p.edoc_motivos_contingencia = texto("EDOC_MOTIVOS_CONTINGENCIA");
    p.edoc_delimitador = texto("EDOC_DELIMITADOR");
    p.cnpj = texto("CNPJ");
    p.impressoras_edoc = texto("IMPRESSORAS_EDOC");
    p.versao_cte_modal = texto("VERSAO_CTE_MODAL");
    p.svc = texto("SVC");
    p.qtd_dias_notificacao = inteiro("QTD_DIAS_NOTIFICACAO");
    p.cidade = texto("CIDADE");
    p.enviar_email_boleto = inteiro("ENVIAR_EMAIL_BOLETO");
    p.identificacao_ambiente_nfe = inteiro("IDENTIFICACAO_AMBIENTE_NFE");
    p.id_csrt_resp_tecnico = texto("ID_CSRT_RESP_TECNICO");
    p.envia_hash_resp_tecnico = inteiro("ENVIA_HASH_RESP_TECNICO");
    p.ativa_controle_epec = inteiro("ATIVA_CONTROLE_EPEC");
    p.controle_epec_intervalo = inteiro("CONTROLE_EPEC_INTERVALO");
    return p;
}

// The Cookie line and its fields are cut at these characters; a value holding one would add or
// change a field the server reads.
void exigeValorDoCookie(const std::string& valor, const char* parametro) {
    if (valor.find_first_of("\r\n;&") != std::string::npos)
        throw ErroManager(std::string("Atenção! O parâmetro ") + parametro +
                          " do eDoc contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
}

// Copies the template and replaces each {name} with its encoded value: "a={x}&b=1" with x as "p&q"
// gives "a=p%26q&b=1". Names must match exactly, the first of repeated names wins, and a
// placeholder with no value throws, so no incomplete path is sent.
std::string substituiValores(std::string_view modelo, const Valores& valores) {
    std::string saida;
    while (!modelo.empty()) {
        const auto abre = modelo.find('{');
        saida.append(modelo.substr(0, abre));
        if (abre == std::string_view::npos) break;
        const auto fecha = modelo.find('}', abre);
        const std::string nome(modelo.substr(abre + 1, fecha - abre - 1));
        bool achou = false;
        for (const auto& [n, v] : valores)
            if (n == nome) {
                saida += net::urlEncode(v);
                achou = true;
                break;
            }
        if (!achou) throw std::invalid_argument("valor de \"" + nome + "\" ausente para " + std::string(modelo));
        modelo.remove_prefix(fecha + 1);
    }
    return saida;
}

}  // namespace

net::HttpOptions DocServerClient::opcoesPadrao(const sys::Settings& settings) {
    net::HttpOptions o;
    // The settings are in seconds and the options in milliseconds: the default 10 becomes 10000.
    o.connectTimeoutMs = segundos(settings, "edoc_connect_timeout", 10) * 1000;
    o.timeoutMs = segundos(settings, "edoc_timeout", 120) * 1000;
    o.log = [](std::string_view linha) { sys::log("edoc: " + std::string(linha)); };
    return o;
}

DocServerClient::DocServerClient(net::HttpOptions opcoes, std::string tituloCaixa)
    : http_(std::move(opcoes)), titulo_(std::move(tituloCaixa)) {}

std::string montaServerURL(const std::string& host, const std::string& porta) {
    const std::string h = shell::AparaTexto(host);
    const bool comEsquema = h.rfind("http://", 0) == 0 || h.rfind("https://", 0) == 0;
    return (comEsquema ? "" : "http://") + h + ":" + porta;
}

bool DocServerClient::setarParametrosEDoc(double codigoEmpresa, const std::optional<std::string>& cnpj) {
    try {
        ParametrosEDoc p = leParametros(codigoEmpresa);
        // Copied out before p is moved into conectar, because p.cnpj can no longer be relied on
        // after the move.
        const std::string cnpjCookie = cnpj ? *cnpj : p.cnpj;
        conectar(std::move(p), cnpjCookie);
        return true;
    } catch (const std::exception& e) {
        // Needed for a failure in leParametros, where conectar never ran and the former company's
        // connection would still be in place.
        desconecta();
        ui::MessageBox(std::string("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r") +
                           e.what(),
                       titulo_, ui::MB_ICONERROR);
        return false;
    }
}

// Checks every value before building anything from it. A refusal also drops an earlier connection,
// so the client does not go on talking to the previous company's server.
void DocServerClient::conectar(ParametrosEDoc p, const std::string& cnpjCookie) {
    try {
        if (shell::AparaTexto(p.edoc_host).empty()) throw ErroManager("Atenção! Host não configurado!");
        if (shell::AparaTexto(p.edoc_porta).empty()) throw ErroManager("Atenção! Porta não configurada!");
        if (shell::AparaTexto(p.edoc_grupo).empty()) throw ErroManager("Atenção! Grupo não configurado!");
        if (shell::AparaTexto(p.edoc_usuario).empty()) throw ErroManager("Atenção! Usuario não configurado!");
        if (shell::AparaTexto(p.edoc_senha.reveal()).empty()) throw ErroManager("Atenção! Senha não configurada!");
        if (shell::AparaTexto(p.edoc_delimitador).empty()) throw ErroManager("Atenção! Delimitador não configurado!");
        exigeValorDoCookie(cnpjCookie, "CNPJ");
        exigeValorDoCookie(p.edoc_grupo, "Grupo");
        exigeValorDoCookie(p.edoc_usuario, "Usuario");
        exigeValorDoCookie(p.edoc_senha.reveal(), "Senha");
    } catch (...) {
        desconecta();
        throw;
    }
    serverUrl_ = montaServerURL(p.edoc_host, p.edoc_porta);
    delimitador_ = p.edoc_delimitador;
    http_.clearHeaders();
    http_.setHeader("Accept", "*/*");
    http_.setHeader("Content-Language", "pt-br");
    http_.setCookies("ManagerAPIWeb=cnpj=" + cnpjCookie + "&grupo=" + p.edoc_grupo + "&usuario=" + p.edoc_usuario +
                     "&senha=" + p.edoc_senha.reveal() + ";");
    // Moved only after the address, the delimiter and the Cookie line were built from p. The flag
    // comes last, once everything a request needs is in place.
    parametros_ = std::move(p);
    conectado_ = true;
}

// Clears the Cookie line as well as the flag, so the company's credentials do not stay in the HTTP
// client.
void DocServerClient::desconecta() {
    conectado_ = false;
    serverUrl_.clear();
    delimitador_.clear();
    parametros_ = ParametrosEDoc{};
    http_.clearHeaders();
    http_.setCookies("");
}

void DocServerClient::exigeConexao() const {
    if (!conectado_) throw ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
}

// Called outside pede, so a refused status keeps the exception type that expectSuccess gives it
// and is not reported as a connection failure.
std::string DocServerClient::resposta(const net::HttpResponse& r) const {
    r.expectSuccess();
    return r.body;
}

// Runs the request once, without retrying. The two failures caught are logged and get a text for
// the person, with the library's own text kept as technical detail; other exceptions pass through
// unchanged.
net::HttpResponse DocServerClient::pede(const std::function<net::HttpResponse()>& pedido) const {
    try {
        return pedido();
    } catch (const net::ConnectError& e) {
        sys::log("edoc: " + std::string(e.what()));
        throw FalhaConexaoServidor(textoFalhaConexao(parametros_.edoc_host, parametros_.edoc_porta), e.url(),
                                   e.refused(), e.what());
    } catch (const net::TimeoutError& e) {
        sys::log("edoc: " + std::string(e.what()));
        // The path without the address, which the text already names.
        std::string caminho = e.url();
        // The search for the path's "/" starts three characters after the beginning of "://",
        // otherwise it would stop at the scheme's own slashes. With "://" at position 4 it starts
        // at 7. An address with no path gives an empty text, and the message then leaves the path
        // out.
        const std::size_t esquema = caminho.find("://");
        const std::size_t barra = caminho.find('/', esquema == std::string::npos ? 0 : esquema + 3);
        caminho = barra == std::string::npos ? "" : caminho.substr(barra);
        throw SilencioServidor(textoFalhaConexao(parametros_.edoc_host, parametros_.edoc_porta) +
                                   " (o servidor não respondeu a tempo" + (caminho.empty() ? "" : " a " + caminho) + ")",
                               e.url(), e.what());
    }
}

std::string DocServerClient::get(const std::string& caminho) {
    exigeConexao();
    return resposta(pede([&] { return http_.get(serverUrl_ + caminho); }));
}

std::string DocServerClient::postForm(const std::string& caminho, const net::FormFields& campos) {
    exigeConexao();
    return resposta(pede([&] { return http_.postForm(serverUrl_ + caminho, campos); }));
}

std::string DocServerClient::postUmaLinha(const std::string& caminho, const net::FormFields& campos) {
    exigeConexao();
    return resposta(pede([&] {
        return http_.post(serverUrl_ + caminho, corpoUmaLinha(campos), "application/x-www-form-urlencoded");
    }));
}

// Strips the scheme and the trailing slashes so that the port follows the host name directly. The
// result is for reading only; requests use the address from montaServerURL.
std::string textoFalhaConexao(const std::string& host, const std::string& porta) {
    std::string h = shell::AparaTexto(host);
    for (const char* esquema : {"http://", "https://"})
        if (h.rfind(esquema, 0) == 0) h.erase(0, std::string(esquema).size());
    while (!h.empty() && h.back() == '/') h.pop_back();
    return "Não foi possível conectar ao servidor de documentos em " + h + ":" + shell::AparaTexto(porta);
}

std::string DocServerClient::chamar(const Endpoint& e, const Valores& valores) {
    if (e.metodo == Metodo::Get) return get(substituiValores(e.caminho, valores));
    net::FormFields campos;
    const std::vector<std::string> nomes = camposDoFormulario(e);
    // An operation that lists no fields sends the values as given, in the caller's order.
    if (nomes.empty()) {
        campos.assign(valores.begin(), valores.end());
    } else {
        // The list fixes the fields and their order: a name missing from valores goes out empty, a
        // value not listed is left out, and for a repeated name the last one wins, unlike in
        // substituiValores.
        for (const std::string& nome : nomes) {
            std::string valor;
            for (const auto& [n, v] : valores)
                if (n == nome) valor = v;
            campos.emplace_back(nome, valor);
        }
    }
    return postForm(std::string(e.caminho), campos);
}

// Without a log set, the line goes to the system log and the colour is dropped.
void DocServerClient::exibirLog(const std::string& texto, ui::Color cor) const {
    if (log_)
        log_(texto, cor);
    else
        sys::log("edoc: " + texto);
}

// Values are folded before encoding; afterwards a line break would already be written as %0D%0A
// and would reach the server as part of the value.
std::string corpoUmaLinha(const net::FormFields& campos) {
    net::FormFields umaLinha;
    umaLinha.reserve(campos.size());
    for (const auto& [nome, valor] : campos) umaLinha.emplace_back(nome, shell::TextoEmUmaLinha(valor));
    return net::formEncode(umaLinha);
}

}  // namespace edoc::server
