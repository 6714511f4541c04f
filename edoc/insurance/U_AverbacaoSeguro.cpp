/*
 * Turns a CT-e id into one call to the insurer and the reply into a record.
 * EnviaAverbacaoSeguroCTe reads the data with LeDadosAverbacao, stops unless retorno is 1, sends
 * the stored XML through a proxy and hands the answer to LeRetornoAverbacao. The call options are
 * one shared object, which defineOpcoesAverbacao replaces and each send copies. Nothing is saved
 * here: the record goes back to the manager through the installed callback.
 */
#include "edoc/insurance/U_AverbacaoSeguro.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "edoc/insurance/U_AverbacaoSeguroATM.h"
#include "platform/db/Session.h"
#include "platform/xml/Document.h"
#include "platform/xml/ParseError.h"

namespace edoc::insurance {

namespace {

// Built on first use, so it does not depend on the order of static initialisation. The reference
// lets defineOpcoesAverbacao overwrite the 30 s connect and 60 s call limits.
soap::BindOptions& opcoes() {
    static soap::BindOptions o = [] {
        soap::BindOptions b;
        b.http.connectTimeoutMs = 30000;
        b.http.timeoutMs = 60000;
        return b;
    }();
    return o;
}

// std::toupper is undefined for negative values, which accented bytes can give where char is
// signed; hence the unsigned char parameter.
std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// The first child element whose name, upper-cased, is nome; a null node when there is none.
xml::Node filho(const xml::Node& pai, const std::string& nome) {
    // Accepting a null parent lets lookups be chained: without a PROTOCOLO element, leProtocolo
    // leaves three empty texts instead of failing.
    if (!pai) return {};
    for (const xml::Node& n : pai.children())
        if (n.isElement() && maiusculas(n.localName()) == nome) return n;
    return {};
}

// An absent element and an empty one both read as an empty text, so callers cannot tell them
// apart.
std::string textoDe(const xml::Node& pai, const std::string& nome) {
    const xml::Node n = filho(pai, nome);
    return n ? n.text() : std::string();
}

void leDocumento(const xml::Node& no, TXMLAverbacao& r) {
    r.NumDoc = textoDe(no, "NUMDOC");
    r.SerieDoc = textoDe(no, "SERIEDOC");
    r.FilialDoc = textoDe(no, "FILIALDOC");
    r.CNPJEmissor = textoDe(no, "CNPJEMISSOR");
}

void leProtocolo(const xml::Node& no, TXMLAverbacao& r) {
    const xml::Node p = filho(no, "PROTOCOLO");
    r.DataAverbacao = textoDe(p, "DATA");
    r.HoraAverbacao = textoDe(p, "HORA");
    r.ProtocoloAverbacao = textoDe(p, "PROTOCOLONUMERO");
}

}  // namespace

void defineOpcoesAverbacao(soap::BindOptions o) { opcoes() = std::move(o); }

TEnvioAverbacao LeDadosAverbacao(double IdCTe) {
    db::Session& banco = db::database("Data_Base");
    // Several insurance rows may match; only the first is read, so ORDER BY makes the lowest
    // ID_CTE_SEGURO win each time.
    const db::ResultSet rs = banco.query(
        "SELECT S.UTILIZA_WEB_SERVICE, S.USUARIO_WEB_SERVICE, S.SENHA_WEB_SERVICE, S.CODIGO_ATM,"
        " C.ARQUIVO_CTE, C.XML_CANCELAMENTO"
        " FROM KORVA_FIS.CTE C"
        " JOIN KORVA_FIS.CTE_SEGURO CS ON CS.ID_CTE = C.ID_CTE"
        " JOIN KORVA_FIS.SEGURADORA S ON S.ID_SEGURADORA = CS.ID_SEGURADORA"
        " WHERE C.ID_CTE = :ID_CTE AND C.TIPO_CTE = 0 AND CS.RESPONSAVEL = 4"
        " AND NVL(CS.SITUACAO_AVERBACAO, 'P') <> 'C'"
        " ORDER BY CS.ID_CTE_SEGURO",
        {{"ID_CTE", IdCTe}});
    TEnvioAverbacao d;
    // No match returns the defaults, whose retorno of -1 means that no insurer was found.
    if (rs.empty()) return d;
    const auto& row = rs.rows.front();
    const db::Value& usa = row[0];
    // A null flag counts as not using the service, which gives retorno 0.
    d.utilizaWebService = !usa.isNull() && usa.asInt() == 1;
    d.usuario = texto(row[1]);
    d.senha = texto(row[2]);
    d.codAtm = texto(row[3]);
    d.xmlCte = texto(row[4]);
    d.xmlCteCancel = texto(row[5]);
    d.retorno = d.utilizaWebService ? 1 : 0;
    return d;
}

TXMLAverbacao LeRetornoAverbacao(const std::string& Retorno) {
    TXMLAverbacao r;
    // Only this copy is upper-cased, for the tag search; r.XML and the parser get the reply as it
    // came.
    const std::string alto = maiusculas(Retorno);
    if (alto.find("<AVERBADO>") != std::string::npos)
        r.tipoRetorno = TTipoRetorno::trAverbado;
    else if (alto.find("<TESTE>") != std::string::npos)
        r.tipoRetorno = TTipoRetorno::trTeste;
    else
        r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    r.XML = Retorno;

    xml::Document doc;
    try {
        doc.loadXml(Retorno);
    } catch (const xml::Error& e) {
        throw std::runtime_error(std::string("O retorno da averbação não é um XML válido: ") + e.what());
    }
    const xml::Node raiz = doc.documentElement();
    if (r.tipoRetorno != TTipoRetorno::trErroAverbacao) {
        // The search above looks anywhere in the text, but the result must be a direct child of
        // the document element, or the reply is refused.
        const xml::Node no = filho(raiz, r.tipoRetorno == TTipoRetorno::trAverbado ? "AVERBADO" : "TESTE");
        if (!no) throw std::runtime_error("O retorno da averbação não traz o resultado do envio.");
        leDocumento(no, r);
        leProtocolo(no, r);
        return r;
    }
    const xml::Node erro = filho(raiz, "ERRO");
    if (!erro) throw std::runtime_error("O retorno da averbação não traz o resultado do envio.");
    leDocumento(erro, r);
    const xml::Node detalhe = filho(erro, "ERRODETALHE");
    r.CodigoErro = textoDe(detalhe, "CODIGO");
    r.ValorEnviado = textoDe(detalhe, "VALORENVIADO");
    r.ValorEsperado = textoDe(detalhe, "VALORESPERADO");
    r.Limite = textoDe(detalhe, "LIMITE");
    r.DescCompletaErro = textoDe(detalhe, "DESCCOMPLETA");
    // For example, an ERRO whose ERRODETALHE has CODIGO 001 ends as trAverbado with the earlier
    // protocol, while CodigoErro still holds "001".
    if (r.CodigoErro == "001") {
        // The document was registered before: the insurer names the earlier protocol.
        leProtocolo(detalhe, r);
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

TXMLAverbacao EnviaAverbacaoSeguroCTe(int Operacao, double IdCTe) {
    const TEnvioAverbacao d = LeDadosAverbacao(IdCTe);
    TXMLAverbacao r;
    if (d.retorno != 1) {
        r.tipoRetorno = d.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    // Checked before the proxy is made; the record goes back with its default values.
    if (Operacao != 0 && Operacao != 1) return r;
    auto ws = CriaServicoAverbacao(false, "", opcoes());
    // Registering and cancelling use the same operation; only the XML sent tells them apart.
    const std::string resposta =
        ws->averbaCTe20(d.usuario, d.senha, d.codAtm, Operacao == 0 ? d.xmlCte : d.xmlCteCancel);
    return LeRetornoAverbacao(resposta);
}

void RegistraAverbacao() {
    RegistraServicoAverbacao();
    // Adapts the returned record to the manager's output parameter. When the send raises, the
    // assignment is not reached and Retorno keeps its former value.
    cte::instalaEnvioAverbacao(
        [](int Operacao, TXMLAverbacao& Retorno, double IdCTe) { Retorno = EnviaAverbacaoSeguroCTe(Operacao, IdCTe); });
}

}  // namespace edoc::insurance
