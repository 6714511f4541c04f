// What the coupon flows share: the resend of a coupon the server may already know, the NF-e issued
// for a coupon, the reading of contingency replies, the reply splitters and the rejection test, the
// coupon's cancellation, late emission date and stored SEFAZ XML, the server's date, the private
// temporary folder, the situation text and the TX2 row writer of the point-of-sale queries.
#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/net/Url.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

using namespace edoc::pos::apoio;

namespace {

// The NF-e consult of a coupon's NF-e: its field list has no cstat, so it is read by these names.
const std::vector<std::string>& camposConsultaNFe() {
    // The order must match Campos= in the consult built by enviarNFeDoCupom, because the reply is
    // cut by position. xmldestinatario has to stay last: lerConsultaCupom takes everything after
    // the eleventh delimiter as the XML.
    static const std::vector<std::string> c = {"nprotenvio", "chave",         "xmotivo", "situacao",
                                               "envemail",   "email",         "dtCancelamento", "dtAutorizacao",
                                               "nnf",        "serie",         "nprotcanc", "xmldestinatario"};
    return c;
}

// With "|" as delimiter, "a|b|c" gives "b" and "a|b" also gives "b", since a missing second
// delimiter means the field runs to the end. An empty delimiter, or a reply without one, gives an
// empty string.
std::string segundoCampo(const std::string& r, const std::string& d) {
    if (d.empty()) return "";
    const auto p1 = r.find(d);
    if (p1 == std::string::npos) return "";
    const auto p2 = r.find(d, p1 + d.size());
    return r.substr(p1 + d.size(), p2 == std::string::npos ? std::string::npos : p2 - p1 - d.size());
}

// Fields cut at the delimiter: the first two alone, the rest (which may hold the delimiter) whole.
void tresPartes(const std::string& r, const std::string& d, std::string& a, std::string& b, std::string& resto) {
    // With "|" as delimiter, "a|b|c|d" becomes "a", "b" and "c|d", so a message that contains the
    // delimiter is not cut short.
    const server::RetornoCancelamento c = server::separarRetornoCancelamento(r, d);
    a = c.protocolo;
    b = c.codigo;
    resto = c.mensagem;
}

}  // namespace

// Asks the server for the coupon's state first and sends again only when the reply brings no state
// at all. The result is true when the server has the coupon as authorised, when another known
// state has a description that passes the error test, or when EnviarNFCe says so.
bool TF_eDoc::ReenviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                           const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente) {
    abreCupom(Q_NFCe, idCupom);
    const std::string chave = campo(Q_NFCe, "CHAVE_ACESSO");
    // Without an access key there is nothing to consult by, so the method ends before any call to
    // the server and leaves the coupon as it is.
    if (chave.empty()) return false;
    const std::string situacaoLocal = campo(Q_NFCe, "SITUACAO");
    const std::string ignorado = campo(Q_NFCe, "SITUACAO_CUPOM_IGNORADO");

    TRetornoManager r;
    consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
    // Copied rather than referenced, because the later consults reset and refill r while the
    // branches below still test the first answer.
    const std::string s = r.situacao;
    if (s == "A") {
        // The local row is written only when it differs from the server. A coupon already
        // authorised on both sides just returns true.
        if (situacaoLocal != "A") {
            RegistrarLogNFCe("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação "
                             "no sistema.",
                             mmFita, idCupom);
            setarSituacaoNFCeAutorizada(r);
            RegistrarLogNFCe("Atualização realizada!", mmFita, idCupom);
            RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        }
        return true;
    }
    if (s == "C") {
        RegistrarLogNFCe("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no "
                         "sistema.",
                         mmFita, idCupom);
        if (situacaoLocal != "C") {
            setarCupomCancelado(r.dataCancelamento, "Cancelamento da NFCe", UserName, idCupom);
            RegistrarLogNFCe("Atualização realizada!", mmFita, idCupom);
            RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        }
        return false;
    }
    if (s == "RECEBIDA" || s == "ENVIADA" || s == "REGISTRADA" || s == "P") {
        // ResolverNFCe turns most failures into log lines instead of exceptions. What it returns
        // is the server's reply to the resolve, or an empty text when no reply was obtained.
        const std::string resolvido = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        // Must come after the resolve, since it looks for the refusal in that reply. An empty
        // reply matches none of its phrases and changes nothing.
        if (docPendente == 1) TratarRejeicaoManagerNFCe(resolvido, idCupom);
        // The state may have changed through the resolve, so the coupon is consulted again and the
        // result depends on this second answer, not on the first.
        consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
        tratarRetornoNFCe(r, mmFita, TipoEnvio);
        return r.situacao == "A";
    }
    if (!s.empty()) {
        // Reached by states such as "D" or "G", which situacaoCupom produces from the server's
        // words. The coupon is neither resolved nor sent again here: its reason is logged and the
        // description alone decides the result.
        consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
        RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        return !server::validaExceptionSemRetornarExcecao(r.descricaoRetorno);
    }
    // The server does not know the coupon.
    if (situacaoLocal == "P") setarSituacaoNFCeDigitacao(idCupom);
    // situacaoLocal still holds the value read at the start. A coupon that was "P" has just gone
    // back to typing but is still "P" here, so it is sent. Only "I" together with an ignored flag
    // of "N" skips the sending and is marked as not transmitted.
    if (ignorado != "N" || situacaoLocal != "I") return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
    setarSituacaoNFCeNaoTransmitida(idCupom);
    RegistrarLogNFCe("Documento Não encontrado. Cupom foi ANULADA", mmFita, idCupom);
    return false;
}

void TF_eDoc::enviarNFeDoCupom(ui::RichLog* mmFita, const TFormaEmissao& FormaEmissao, TRetornoManager& Retorno,
                               TTipoEnvioNFCe TipoEnvio, double idCupom) {
    // The emission mode is recorded only while ID_TRANSMITIDO is null or 0, so a coupon already
    // marked as transmitted keeps its mode. It is called before the sending and again after a
    // failure.
    auto gravaModo = [&] {
        sessao().execute(
            "UPDATE KORVA_PDV.CUPOM    SET TIPO_EMISSAO_NFCE  = :P_ID_EMISSAO_CUPOM WHERE ID_CUPOM = :P_ID_CUPOM  "
            " AND NVL(ID_TRANSMITIDO,0) = 0",
            {{"P_ID_EMISSAO_CUPOM", double(FormaEmissao.codigo)}, {"P_ID_CUPOM", idCupom}});
    };
    try {
        if (RichProgresso) RichProgresso->Clear();
        std::string numeracao;
        // This check comes before the lot number is generated and before the coupon changes state.
        // The error thrown for "1" is caught below, so the caller finds it in
        // Retorno.descricaoRetorno.
        server::numeracaoAutomaticaManager(cliente(), "NFE", numeracao);
        if (numeracao == "1")
            throw ui::Error("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      "
                            "automática ativa no ManagerEdoc.");
        // The format and lot lines open the request, and the lines generated for the coupon are
        // appended after them. The same list is given to gravarTX2NFCe and then sent, so the
        // recorded text and the sent text agree.
        TStringList pedido{"Formato=tx2", "NumLote=" + numeroTexto(GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE))};
        RegistrarLogNFCe(kSeparador, mmFita, idCupom);
        RegistrarLogNFCe("Início do Envio da NFe a SEFAZ", mmFita, idCupom);
        RegistrarLogNFCe(" ", mmFita, idCupom);
        gravaModo();
        setarSituacaoNFCeProcessamento(idCupom);
        TNFCe nota;
        nota.id_NFCe = idCupom;
        nota.TipoEnvio = TTipoEnvioNFCe::TeNFE;
        gerarTX2NFCe(nota, mmFita);
        for (const std::string& l : nota.NFCe) pedido.push_back(l);
        gravarTX2NFCe(idCupom, pedido, mmFita);

        RegistrarLogNFCe("   Enviando arquivo...", mmFita, idCupom);
        RegistrarLogNFCe("   Aguardando retorno da SEFAZ...", mmFita, idCupom);
        // This reply is kept only for the error check further down. The state, protocol and XML
        // come from the consult that follows, which filters by the access key in Q_NFCe and asks
        // for the highest handle first.
        const std::string envio = cliente().chamar(server::endpoint("nfe.envia"), {{"arquivo", texto(pedido)}});
        const std::string consulta = cliente().get(
            "/ManagerAPIWeb/nfe/consulta?&Campos=nprotenvio,chave,xmotivo,situacao,envemail,email,dtCancelamento,"
            "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=chave=" +
            net::urlEncode(campo(Q_NFCe, "CHAVE_ACESSO")) + "&Ordem=handle%20desc");
        const std::string& d = cliente().delimitador();
        const std::string chave = segundoCampo(consulta, d);
        RegistrarLogNFCe("   Processando retorno da SEFAZ...", mmFita, idCupom);

        // Read by field name, so that the missing cstat does not shift the state and the reason.
        lerContingencia(chave, consulta, Retorno, FormaEmissao.descricao, TipoEnvio, idCupom, &camposConsultaNFe());
        // The reason from the consult and the raw reply to the sending are checked as one text, so
        // an error reported by either is noticed. If the check throws, the XML is not stored, the
        // return is not processed and nothing is printed.
        if (Retorno.situacao != "A") server::validaException(Retorno.descricaoRetorno + envio, d);
        GravarXMLRetornoSefaz(Retorno.xmlDestinatario, consulta, idCupom);
        tratarRetornoNFCe(Retorno, mmFita, TipoEnvio);
        if (apara(Retorno.eMailEnviado) == "Sim")
            exibirLog("   E-mail enviado para: " + Retorno.destinatariosEmail, corLogPreto);
        const std::string& s = Retorno.situacao;
        if (s == "A") {
            RegistrarLogNFCe("   Autorizado o uso da NFe", mmFita, idCupom, ui::clGreen, true);
            ImprimirNFe_NFCeManagerEdoc(numeroTexto(idCupom), Retorno.chaveAcesso, TipoEnvio, "I");
        } else if (FormaEmissao.codigo != 1 && (s == "R" || s == "ENVIADA" || s == "REGISTRADA")) {
            // A document issued in contingency is printed although it is not authorised yet. For
            // example, mode "OFFLINE" with a reply containing "REGISTRADA" leaves lerContingencia
            // as "R" and arrives here, provided the mode's code is not 1.
            RegistrarLogNFCe("   " + Retorno.descricaoRetorno, mmFita, idCupom, ui::clGreen, true);
            ImprimirNFe_NFCeManagerEdoc(numeroTexto(idCupom), Retorno.chaveAcesso, TipoEnvio, "I");
        } else {
            RegistrarLogNFCe("   " + Retorno.descricaoRetorno, mmFita, idCupom, ui::clRed, true);
        }
    } catch (const ui::AgentFailure&) {
        // AgentFailure is passed on untouched throughout these methods. It needs its own handler
        // ahead of std::exception, or it would be turned into an ordinary message.
        throw;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // Recording the mode and logging may fail too, for instance when the database caused the
        // first error. Such a second failure is dropped so that the original message still reaches
        // Retorno.
        try {
            gravaModo();
            RegistrarLogNFCe("   " + mensagem, mmFita, idCupom, ui::clRed, true);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception&) {
        }
        // This is how the caller learns of a failure, as the exception ends here. The closing log
        // lines below are then written for success and failure alike.
        Retorno.descricaoRetorno = mensagem;
    }
    RegistrarLogNFCe(" ", mmFita, idCupom);
    RegistrarLogNFCe("Término do Envio da NFe a SEFAZ", mmFita, idCupom);
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
}

void TF_eDoc::tratarRetornoContingencia(const std::string& Chave, const std::string& Resposta,
                                        TRetornoManager& Retorno, const std::string& DescricaoModo,
                                        TTipoEnvioNFCe TipoEnvio, double idCupom) {
    // The null list selects the coupons' usual fields, which include cstat. Only the NF-e sending
    // passes a list of its own.
    lerContingencia(Chave, Resposta, Retorno, DescricaoModo, TipoEnvio, idCupom, nullptr);
}

void TF_eDoc::lerContingencia(const std::string& /*Chave*/, const std::string& Resposta, TRetornoManager& Retorno,
                              const std::string& DescricaoModo, TTipoEnvioNFCe TipoEnvio, double idCupom,
                              const std::vector<std::string>* campos) {
    // Words are searched in the upper-cased reply, so the server's letter case does not matter.
    // "FS-DA" and "FSDA" are separate modes here: the first needs both "REGISTRADA" and "999" in
    // the reply, while the second counts as contingency whatever the reply says.
    const std::string u = maiusculas(Resposta);
    bool contingencia = false;
    if (DescricaoModo == "FS-DA")
        contingencia = contem(u, "REGISTRADA") && contem(u, "999");
    else if (DescricaoModo == "DPEC")
        contingencia = contem(u, "DPEC") && contem(u, "124") && contem(u, "RECEBIDO");
    else if (DescricaoModo == "OFFLINE")
        contingencia = contem(u, "REGISTRADA");
    else if (DescricaoModo == "FSDA" || DescricaoModo == "Contingencia Offline")
        contingencia = true;
    try {
        // The reply is read into a separate record and then copied field by field. If reading
        // throws, Retorno is still as the caller passed it, and fields not copied below, such as
        // protocoloCancelamento, keep their earlier values.
        TRetornoManager lido;
        if (campos)
            lerConsultaCupom(Resposta, *campos, lido, idCupom);
        else
            interpretarRetornoConsulta(Resposta, lido, idCupom);
        Retorno.id_documento = idCupom;
        Retorno.protocolo = lido.protocolo;
        Retorno.chaveAcesso = lido.chaveAcesso;
        Retorno.digitoChaveAcesso = lido.digitoChaveAcesso;
        Retorno.codigoRetorno = lido.codigoRetorno;
        Retorno.descricaoRetorno = lido.descricaoRetorno;
        Retorno.situacao = lido.situacao;
        Retorno.descricaoSituacao = lido.descricaoSituacao;
        Retorno.eMailEnviado = lido.eMailEnviado;
        Retorno.destinatariosEmail = lido.destinatariosEmail;
        Retorno.descricaoFormaEmissao = lido.descricaoFormaEmissao;
        Retorno.dataCancelamento = lido.dataCancelamento;
        Retorno.dataAutorizacao = lido.dataAutorizacao;
        Retorno.serie_documento = lido.serie_documento;
        Retorno.numero_documento = lido.numero_documento;
        Retorno.xmlDestinatario = lido.xmlDestinatario;
        // These replacements must follow the copy, which would otherwise overwrite them. "FS-DA"
        // and "DPEC" change only the code and leave the situation as read, while the other modes
        // change the situation.
        if (contingencia) {
            if (DescricaoModo == "FS-DA") {
                Retorno.codigoRetorno = "999";
            } else if (DescricaoModo == "DPEC") {
                Retorno.codigoRetorno = "124";
            } else if (DescricaoModo == "OFFLINE") {
                // "R" is one of the states that enviarNFeDoCupom accepts for printing a document
                // in contingency.
                Retorno.situacao = "R";
                Retorno.descricaoSituacao = "Em Digitação";
            } else if (Retorno.situacao != "REGISTRADA") {
                Retorno.situacao = "P";
                Retorno.descricaoSituacao = "Processamento";
            }
            // The server's own reason is replaced for every contingency mode. A coupon sent in
            // "OFFLINE" mode ends with "NFCe emitida em Contingência OFFLINE".
            Retorno.descricaoRetorno =
                std::string(TipoEnvio == TTipoEnvioNFCe::TeNFE ? "NFe emitida em Contingência "
                                                                : "NFCe emitida em Contingência ") +
                DescricaoModo;
            Retorno.descricaoFormaEmissao = DescricaoModo;
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r") +
                        e.what());
    }
}

void TF_eDoc::TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom) {
    // Both phrases are compared in capitals, which is why the exception's name is spelled that way
    // here. Only a flag that is currently 1 is cleared; any other reply leaves the coupon
    // untouched.
    const std::string u = maiusculas(retorno);
    if (contem(u, "DATA-HORA DE EMISSAO ATRASADA") || contem(u, "ESPDMANNFCESTANDBYEXCEPTION"))
        sessao().execute("update korva_pdv.cupom set resolver_contingencia_offline = 0"
                         " where resolver_contingencia_offline = 1 and id_Cupom = :id_Cupom",
                         {{"id_Cupom", idCupom}});
}

void TF_eDoc::setarCupomCancelado(const std::string& DataCancelamento, const std::string& Motivo,
                                  const std::string& Usuario, double idCupom) {
    // A blank date means "now" by the database's clock. A date that is present but unreadable
    // raises an error before anything is written, so it is never silently replaced by the current
    // one.
    double serial = 0;
    if (!apara(DataCancelamento).empty() && !lerDataHora(DataCancelamento, serial))
        throw ui::Error("'" + DataCancelamento + "' não é uma data e hora válida.");
    setarCupomCancelado(apara(DataCancelamento).empty() ? fDataServidor() : serial, Motivo, Usuario, idCupom);
}

void TF_eDoc::setarCupomCancelado(shell::TDateTime DataCancelamento, const std::string& Motivo,
                                  const std::string& Usuario, double idCupom) {
    // No COMMIT of its own: the cancellation's transaction decides.
    try {
        // Both updates travel in one block, so an error in the second also undoes the first. The
        // second marks the coupon's receipts as not sent, but only for active payment forms whose
        // SEFAZ code is '05'.
        sessao().execute(
            "BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'C', CANCELAMENTO_DATA = :CANCELAMENTO_DATA,"
            " CANCELAMENTO_MOTIVO = :CANCELAMENTO_MOTIVO, CANCELAMENTO_USER = :CANCELAMENTO_USER,"
            " SITUACAO_WS_OFFLINE = 'P' WHERE ID_CUPOM = :ID_CUPOM;\n"
            "  UPDATE KORVA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0 WHERE ID_CUPOM = :ID_CUPOM"
            " AND ID_FORMA_PAGAMENTO IN (SELECT ID_FORMA_PAGAMENTO FROM KORVA_PDV.FORMA_PAGAMENTO"
            " WHERE CODIGO_FORMA_PGTO_SEFAZ = '05' AND ATIVO = 1);\nEND;",
            {{"CANCELAMENTO_DATA", db::Value::dateTime(DataCancelamento)},
             {"CANCELAMENTO_MOTIVO", db::Value::text(Motivo)},
             {"CANCELAMENTO_USER", db::Value::text(Usuario)},
             {"ID_CUPOM", idCupom}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

void TF_eDoc::separarRetornoCancelamento(const std::string& Resposta, TRetornoManager& Retorno) {
    // The first field goes to the cancellation protocol. separarRetornoEnvio cuts the reply the
    // same way but fills the authorisation protocol, so calling the wrong one would overwrite the
    // other number.
    tresPartes(Resposta, cliente().delimitador(), Retorno.protocoloCancelamento, Retorno.codigoRetorno,
               Retorno.descricaoRetorno);
}

void TF_eDoc::separarRetornoEnvio(const std::string& Resposta, TRetornoManager& Retorno) {
    tresPartes(Resposta, cliente().delimitador(), Retorno.protocolo, Retorno.codigoRetorno, Retorno.descricaoRetorno);
}

void TF_eDoc::validarRejeicao(const std::string& Resposta) {
    const std::string& d = cliente().delimitador();
    // Code 102 (voided number) as a field of its own, between two delimiters of the company.
    const bool codigo102 = !d.empty() && contem(Resposta, d + "102" + d);
    // "REJEICAO" is found in any letter case, while "EXCEPTION" and the accented word must appear
    // exactly as written. With "|" as delimiter, "7|102|texto" counts as a rejection but
    // "7|1102|texto" does not.
    const bool rejeicao = contem(Resposta, "EXCEPTION") || contem(maiusculas(Resposta), "REJEICAO") ||
                          contem(Resposta, "Rejeição") || codigo102;
    if (!rejeicao) return;
    // The user sees only what follows the second delimiter: "7|102|texto" raises "texto". A reply
    // with fewer than two delimiters is shown whole.
    std::string resto = Resposta;
    if (!d.empty()) {
        const auto p1 = Resposta.find(d);
        const auto p2 = p1 == std::string::npos ? std::string::npos : Resposta.find(d, p1 + d.size());
        if (p2 != std::string::npos) resto = Resposta.substr(p2 + d.size());
    }
    throw ui::Error(resto);
}

// Gives the same date as ServerDate but replaces the database's error with a short fixed message,
// which suits callers that show it to the user.
shell::TDateTime TF_eDoc::fDataServidor() {
    try {
        return ServerDate();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        throw ui::Error("Erro ao buscar a Data Servidor");
    }
}

// The time comes from the database, so every terminal gets the same clock whatever its own is set
// to. Errors pass through unchanged.
shell::TDateTime TF_eDoc::ServerDate() { return sessao().scalar("SELECT SYSDATE \"Data\" FROM DUAL").asDateTime(); }

void TF_eDoc::atualizarDataEmissaoCupom(double idCupom) {
    // The date moves only within the current month, because the access key carries the year and
    // month of issue. A coupon of 31 January handled on 1 February keeps its date, as does an
    // authorised one. The block commits, and so also commits whatever the session had pending.
    sessao().execute("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET DATA_EMISSAO = SYSDATE WHERE ID_CUPOM = :ID_CUPOM"
                     " AND TO_CHAR(DATA_EMISSAO, 'MM/YYYY') = TO_CHAR(SYSDATE, 'MM/YYYY')"
                     " AND DATA_AUTORIZACAO IS NULL;\n  COMMIT;\nEND;",
                     {{"ID_CUPOM", idCupom}});
}

// A missing folder is reported as an empty string, so callers must test for it before building a
// path. RecuperarXMLNFCe turns it into an error.
std::string TF_eDoc::GetNomeDiretorioTemp() {
    try {
        return sys::processTempFolder();
    } catch (const sys::TempFolderError&) {
        return "";
    }
}

void TF_eDoc::GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                                    double id_cupom) {
    try {
        // Only the XML has its wrapper removed; the server's reply is stored as received. Both
        // columns are overwritten each time, and the statement does not commit.
        sessao().execute(
            "UPDATE KORVA_PDV.CUPOM SET XML_SEFAZ = :XML_SEFAZ, RETORNO_SEFAZ = :RETORNO_SEFAZ WHERE ID_CUPOM = :ID_CUPOM",
            {{"XML_SEFAZ", db::Value::text(limparXmlDestinatario(XMLEnvio_RetornadoSEFAZ))},
             {"RETORNO_SEFAZ", db::Value::text(RetornoSEFAZ)},
             {"ID_CUPOM", id_cupom}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + e.what());
    }
}

std::string TF_eDoc::descricaoSituacaoCupom(const std::string& Situacao) {
    try {
        const db::Value v = sessao().scalar(
            "SELECT SUBSTR(KORVA_PDV.DESCRICAO_SITUACAO(:SITUACAO),1,100) DESCRICAO_SITUACAO  FROM DUAL",
            {{"SITUACAO", db::Value::text(Situacao)}});
        // An empty text stands both for a null description and for a failed query. The failure
        // shows a warning instead of throwing, so reading a server reply, which uses this text as
        // a label, can go on.
        return v.isNull() ? "" : v.asString();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + e.what(), ui::mtWarning,
                       {ui::mbOK});
        return "";
    }
}

void TF_eDoc::escreverLinhaTX2FD(TStringList& Linhas, data::DataSet& Query) { tx2::adicionarTagsTX2(Linhas, Query); }

}  // namespace edoc::manager
