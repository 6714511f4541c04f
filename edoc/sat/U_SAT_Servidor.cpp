// The SAT object's conversation with the point of sale's document server: send, query, cancel and
// print, the credentials' Cookie line with the headers the server expects, and the two writes of the
// coupon (its TX2 text and its state).
#include <exception>
#include <optional>

#include "edoc/cancel/DownloadVerificado.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/sat/U_SAT.h"
#include "edoc/server/DocServerClient.h"
#include "platform/net/Url.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Types.h"
#include "shell/ConexaoFireDAC.h"

namespace edoc::sat {

namespace {

using pos::apoio::apara;

const char* const kQuebra = "\r\n";

// Options shared by all SAT objects. Empty means nothing was set, and opcoesHttp then falls back
// to the document server client's defaults.
std::optional<net::HttpOptions>& opcoes() {
    static std::optional<net::HttpOptions> o;
    return o;
}

// A setting that goes into the Cookie line must not end the line or the cookie, nor add a value.
void exigeValorDoCookie(const std::string& valor, const char* configuracao) {
    if (valor.find_first_of("\r\n;&") != std::string::npos)
        throw ui::Error(std::string("Atenção! A configuração ") + configuracao +
                        " do SAT contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
}

// One form line "name=value" as a form field of its own: the value is encoded whole, so nothing in it
// (an "&", an "=") adds a field.
std::string linhaFormulario(const std::string& linha) {
    // Cut at the first "=" only: "a=b&c=d" gives the name "a" and the value "b&c=d", whose "&" and
    // "=" are then encoded as %26 and %3D. A line without "=" is sent as a name with an empty
    // value.
    const auto igual = linha.find('=');
    if (igual == std::string::npos) return net::formEncode({{linha, ""}});
    return net::formEncode({{linha.substr(0, igual), linha.substr(igual + 1)}});
}

// Searching backwards from position 0 can match only at the start, so the signature must be the
// first five bytes; an empty body or an HTML page fails the test.
bool pareceArquivoPdf(const std::string& c) { return c.rfind("%PDF-", 0) == 0; }

}  // namespace

void TSAT::defineOpcoesHttp(std::optional<net::HttpOptions> o) { opcoes() = std::move(o); }

net::HttpOptions TSAT::opcoesHttp() { return opcoes() ? *opcoes() : server::DocServerClient::opcoesPadrao(); }

std::string TSAT::enderecoServidor() const { return server::montaServerURL(FIpSat, FPortaSat); }

// Runs before every request because the HTTP client belongs to the shared holder, and headers left
// by another use must not carry over. All four settings are checked before the client is touched,
// so a refused value raises an error with no header changed and no request sent.
void TSAT::preparaHttp() {
    const sys::Settings s;
    const std::string cnpj = s.get("sat_cnpj");
    const std::string grupo = s.get("sat_grupo");
    const sys::Secret usuario = s.secret("sat_usuario");
    const sys::Secret senha = s.secret("sat_senha");
    exigeValorDoCookie(cnpj, "sat_cnpj");
    exigeValorDoCookie(grupo, "sat_grupo");
    exigeValorDoCookie(usuario.reveal(), "sat_usuario");
    exigeValorDoCookie(senha.reveal(), "sat_senha");
    net::HttpClient& http = formulario().IdHTTP1;
    http.clearHeaders();
    http.setHeader("Accept", "*/*");
    http.setHeader("Content-Encoding", "UFT-8");
    http.setHeader("Content-Language", "pt-br");
    http.setCookies("ManagerAPIWeb=cnpj=" + cnpj + "&grupo=" + grupo + "&usuario=" + usuario.reveal() +
                    "&senha=" + senha.reveal() + ";");
}

// The path is appended as it comes, so callers must encode each value they place in the query
// string.
std::string TSAT::busca(const std::string& caminho) {
    preparaHttp();
    net::HttpRequest r;
    r.method = "GET";
    r.url = enderecoServidor() + caminho;
    r.headers = {{"Content-Type", "text/html"}};
    const net::HttpResponse resposta = formulario().IdHTTP1.send(r);
    resposta.expectSuccess();
    return resposta.body;
}

// Takes the form as one "name=value" text. linhaFormulario does the encoding, so callers pass the
// value raw; a value encoded beforehand would be encoded twice.
std::string TSAT::posta(const std::string& caminho, const std::string& linha) {
    preparaHttp();
    const net::HttpResponse resposta = formulario().IdHTTP1.post(enderecoServidor() + caminho, linhaFormulario(linha),
                                                                 "application/x-www-form-urlencoded");
    resposta.expectSuccess();
    return resposta.body;
}

void TSAT::gravaTX2(const TNFCe& rCFe) {
    try {
        shell::ConexaoFireDAC().execute("BEGIN UPDATE KORVA_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM; END;",
                                        {{"TXT2", pos::apoio::texto(rCFe.NFCe)}, {"ID_CUPOM", rCFe.id_NFCe}});
    } catch (const ui::AgentFailure&) {
        // Passed on unchanged, unlike other standard exceptions, whose type is lost when the
        // handler below rewrites them as ui::Error.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Erro ao atualizar o TX2!") + kQuebra + e.what());
    }
}

// Takes the state from r, but the key, number, series and issue date from the object's fields, so
// ConsultarCFeSAT must fill those before calling it. NVL turns a missing state into ' ', which
// differs from 'A' and 'C', so the first of these is written. A cancellation keeps the
// authorisation date already stored.
void TSAT::gravaSituacao(const TRetornoManager& r) {
    try {
        db::Value data;
        // Only an authorisation needs the date. A text that cannot be read as a date and time
        // stops the update before the statement is run.
        if (r.situacao == "A") {
            double serial = 0;
            const std::string texto = FDataEmissao + " " + FHoraEmissao;
            if (!pos::apoio::lerDataHora(texto, serial))
                throw std::runtime_error("'" + texto + "' não é uma data e hora válida.");
            data = db::Value::dateTime(serial);
        }
        // A stored state equal to the new one writes nothing, so the authorisation date is set once.
        shell::ConexaoFireDAC().execute(
            "BEGIN UPDATE KORVA_PDV.CUPOM SET SITUACAO = :SITUACAO, CHAVE_ACESSO = :CHAVE_ACESSO,"
            " NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO, SERIE_NFE = :SERIE_NFE,"
            " DATA_AUTORIZACAO = CASE WHEN :SITUACAO = 'A' THEN NVL(DATA_AUTORIZACAO, :DATA_AUTORIZACAO)"
            " ELSE DATA_AUTORIZACAO END"
            " WHERE ID_CUPOM = :ID_CUPOM AND NVL(SITUACAO, ' ') <> :SITUACAO; END;",
            {{"SITUACAO", db::Value::text(r.situacao)},
             {"CHAVE_ACESSO", db::Value::text(FChave)},
             {"NUMERO_DOCUMENTO", db::Value::text(FNumeroCupomConsulta)},
             {"SERIE_NFE", db::Value::text(FSerie)},
             {"DATA_AUTORIZACAO", data},
             {"ID_CUPOM", std::stod(FIdCupom)}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Falha ao atualizar o cupom! ") + e.what());
    }
}

// Builds the text, posts it, stores it and then reads the reply, where a status other than "06000"
// is an error. The result returned comes from a second request, made by ConsultarCFeSAT, and not
// from the reply to the send.
TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, data::DataSet& q_Parametros, ui::RichLog* mmFita) {
    TRetornoManager r;
    try {
        GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
        const std::string retorno = posta("/ManagerAPIWeb/nfce/envia", pos::apoio::texto(rCFe.NFCe));
        // Stored before the reply is examined, so the text that was sent stays on the coupon even
        // when the server refuses it.
        gravaTX2(rCFe);
        verificaExcecaoSAT(retorno, FDelimitador);
        if (retorno.empty()) throw ui::Error("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
        const RetornoEnvioSAT e = leRetornoEnvioSAT(retorno, FDelimitador);
        FProtocolo = e.protocolo;
        FChave = e.chave;
        FStat = e.stat;
        FDescricao = e.descricao;
        if (FStat != "06000") throw ui::Error("Problema ao Enviar CFe ao SAT: " + retorno);
        // The query overwrites FChave and stores the coupon's state, so printing uses the key it
        // returned, and an error in printing leaves the stored state in place.
        r = ConsultarCFeSAT();
        ImprimirCFE(FChave);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.") +
                        kQuebra + e.what());
    }
    return r;
}

// Looks the coupon up by FIdCupom, the same identifier that GerarTX2Sat writes as IdIntegracao;
// the two must stay equal for the server to match them.
TRetornoManager TSAT::ConsultarCFeSAT() {
    const std::string retorno =
        busca("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=" + net::urlEncode(FIdCupom));
    if (retorno.empty()) throw ui::Error("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT");
    verificaCupomEncontrado(retorno);
    verificaExcecaoSAT(retorno, FDelimitador);
    const RetornoConsultaSAT c = leRetornoConsultaSAT(retorno, FDelimitador);
    FChave = c.chave;
    FStat = c.stat;
    FDataEmissao = c.dataEmissao;
    FHoraEmissao = c.horaEmissao;
    FNumeroCupomConsulta = c.numeroCupom;
    FNumeroCupom = c.numeroCupom;
    FDescricao = c.descricao;

    TRetornoManager r;
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    // Two statuses are translated: "06000" gives state "A" with code "100", and "07000" gives "C"
    // with "101". For another status the result keeps its initial state and code next to the
    // number and the key.
    if (FStat == "06000") {
        r.situacao = "A";
        r.codigoRetorno = "100";
        r.descricaoRetorno = "Autorizado o uso da CFe pelo SAT.";
    } else if (FStat == "07000") {
        r.situacao = "C";
        r.codigoRetorno = "101";
        r.descricaoRetorno = "Cancelamento Homologado pelo SAT.";
    }
    gravaSituacao(r);
    return r;
}

// A refusal by status is not raised: the result comes back with an empty state and a description
// ending in the status, a colon and the server's text, so callers must test situacao. Nothing is
// written to the coupon here; the stored state changes when ConsultarCFeSAT runs.
TRetornoManager TSAT::CancelarCFESAT(const std::string& Chave_Acesso, const std::string& /*justificativa*/) {
    const std::string retorno = posta("/ManagerAPIWeb/nfce/cancela", "chavenota=" + Chave_Acesso);
    verificaExcecaoSAT(retorno, FDelimitador);
    const RetornoCancelamentoSAT c = leRetornoCancelamentoSAT(retorno, FDelimitador);
    FProtocolo = c.protocolo;
    FStat = c.stat;
    FDescricao = c.descricao;
    TRetornoManager r;
    if (FStat == "07000") {
        r.situacao = "C";
        r.descricaoRetorno = FDescricao;
    } else {
        r.situacao = "";
        r.descricaoRetorno =
            std::string(kQuebra) + " Problema ao Cancelar CFe pelo SAT. " + kQuebra + FStat + ": " + FDescricao;
    }
    return r;
}

// Two ways of printing, chosen by FFormaImpressao. With "E" the server prints one copy, on
// FNomeImpressora when that is filled, and its reply is returned. Otherwise the server replies
// with the address of a PDF, which is downloaded and printed from here, and that address is
// returned.
std::string TSAT::ImprimirCFE(const std::string& chaveAcesso) {
    try {
        const std::string chave = net::urlEncode(chaveAcesso);
        if (FFormaImpressao == "E")
            return busca("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + chave + "&Url=0&ModoImpressao=impressora" +
                         (FNomeImpressora.empty() ? "" : "&Impressora=" + net::urlEncode(FNomeImpressora)) +
                         "&quantidade=1");
        const std::string retorno = busca("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + chave + "&Url=1&ModoImpressao=PDF");
        // The address comes from another system: fetched through the checked download (http or https, a
        // PDF) into this process's private folder, printed, and removed once handed over.
        cancel::OpcoesDownload o;
        o.nomeArquivo = chaveAcesso + ".pdf";
        // A lambda, not the function itself, so the module exports no function-type symbols.
        o.confereConteudo = [](const std::string& c) { return pareceArquivoPdf(c); };
        o.http = opcoesHttp();
        const cancel::ArquivoBaixado arquivo = cancel::baixarVerificado(apara(retorno), o);
        sys::shell().execute({"print", arquivo.caminho(), "", sys::ShowWindow::Hidden});
        return retorno;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// Connects this class to the point-of-sale code, which gets its SAT objects through the factory,
// so it must run before the first one is asked for. The caller owns the object returned.
void RegistraSAT() {
    pos::fabricaSAT() = [](double idCupom, TTipoConexao tipoConexao) -> std::unique_ptr<pos::SatPDV> {
        return std::make_unique<TSAT>(idCupom, tipoConexao);
    };
    pos::substituiCaracteresSAT() = [](const std::string& v) { return TF_SAT::ReplaceCaracteres(v); };
}

}  // namespace edoc::sat
