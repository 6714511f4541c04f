// Sending one coupon (NFC-e, or the NF-e issued at the counter) through the document server and the
// coupon's states in KORVA_PDV.CUPOM: D typing, P processing, A authorised, G denied.
#include <cstdio>

#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "platform/data/Errors.h"
#include "platform/db/Dates.h"
#include "platform/net/Url.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

using namespace edoc::pos::apoio;

// Returns true when the coupon, read again after the send, is in A or G, or when the emission code
// is not 1. A refused validation or a reply description containing "Exception" gives false first.
// The emission code and date are written before the validation, so a refused coupon has already
// been through both steps.
bool TF_eDoc::EnviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                         TTipoEnvioNFCe TipoEnvio) {
    abreCupom(Q_NFCe, idCupom);
    // An empty result, an absent column and a null value all count as a different code and lead to
    // the update. Its NVL condition then leaves a transmitted coupon unchanged.
    const data::Field* tipo = Q_NFCe.IsEmpty() ? nullptr : Q_NFCe.FindField("TIPO_EMISSAO_NFCE");
    if (!tipo || tipo->IsNull() || tipo->AsFloat() != double(FormaEmissaoSelecionada.codigo)) {
        // A coupon already transmitted keeps the code it was transmitted with.
        sessao().execute(
            "UPDATE KORVA_PDV.CUPOM    SET TIPO_EMISSAO_NFCE  = :P_ID_EMISSAO_CUPOM WHERE ID_CUPOM = :P_ID_CUPOM  "
            " AND NVL(ID_TRANSMITIDO,0) = 0",
            {{"P_ID_EMISSAO_CUPOM", double(FormaEmissaoSelecionada.codigo)}, {"P_ID_CUPOM", idCupom}});
    }
    atualizarDataEmissaoCupom(idCupom);
    if (!validarEnvioNFCe(Q_NFCe, "E", FormaEmissaoSelecionada)) return false;

    // transmitirNFCe does not raise ordinary errors but leaves their text in descricaoRetorno, so
    // this object must be examined after the call.
    TRetornoManager retorno;
    if (TipoEnvio == TTipoEnvioNFCe::teNFCE)
        transmitirNFCe(mmFita, FormaEmissaoSelecionada, retorno, TipoEnvio, idCupom);
    else if (TipoEnvio == TTipoEnvioNFCe::TeNFE)
        enviarNFeDoCupom(mmFita, FormaEmissaoSelecionada, retorno, TipoEnvio, idCupom);
    if (contem(retorno.descricaoRetorno, "Exception")) return false;

    // Opened again because the send changes SITUACAO through its own UPDATE blocks; the rows read
    // at the start would still show the state before it.
    abreCupom(Q_NFCe, idCupom);
    const std::string situacao = campo(Q_NFCe, "SITUACAO");
    if (situacao == "A" || situacao == "G") return true;
    // In contingency a coupon left in another state still counts as issued.
    return FormaEmissaoSelecionada.codigo != 1;
}

// Checks the coupon's state for operation "E" (send, needs D) or "R" (resolve, needs P). The
// checks do not stop at the first failure: "E" on a coupon in P with code 9 and no reason shows
// two dialogs before returning false. An empty SITUACAO fails either operation.
bool TF_eDoc::validarEnvioNFCe(data::Query& Q, const std::string& operacao, const TFormaEmissao& FormaEmissao) {
    bool ok = true;
    const std::string situacao = campo(Q, "SITUACAO");
    if (operacao == "E" && situacao != "D") {
        ui::MessageDlg("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha "
                       "NFCe em Processamento.",
                       ui::mtWarning, {ui::mbOK});
        ok = false;
    }
    if (operacao == "R" && situacao != "P") {
        ui::MessageDlg("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso "
                       "tenha NFCe em Digitação.",
                       ui::mtWarning, {ui::mbOK});
        ok = false;
    }
    // Emission code 1 needs no reason; every other code does, and text that apara reduces to
    // nothing counts as missing.
    if (operacao == "E" && FormaEmissao.codigo != 1 && apara(FormaEmissao.MotivoContingencia).empty()) {
        ui::MessageDlg("Atenção! Informe o motivo da Contingência para prosseguir! ", ui::mtWarning, {ui::mbOK});
        ok = false;
    }
    return ok;
}

// A sequence value is not given back on rollback, so a send that fails after this call leaves a
// gap in the batch numbers.
double TF_eDoc::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio) {
    // Both kinds draw the next value of their own sequence, so that no batch number repeats.
    const char* sql = TipoEnvio == TTipoEnvioNFCe::teNFCE
                          ? "SELECT KORVA_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL  FROM DUAL "
                          : "SELECT KORVA_PDV.SQ_NUMERO_LOTE_NFE.NEXTVAL  FROM DUAL ";
    return sessao().scalar(sql).asDouble();
}

// Runs the send in a fixed order: numbering check, state P, TX2 text, request, consult, state from
// the consult, print. Except for AgentFailure, an exception raised in these steps is logged and
// returned as Retorno.descricaoRetorno, so the caller learns of it from there and not from a
// throw.
void TF_eDoc::transmitirNFCe(ui::RichLog* mmFita, const TFormaEmissao& FormaEmissao, TRetornoManager& Retorno,
                             TTipoEnvioNFCe TipoEnvio, double idCupom) {
    // Cleared first so that a stand-by error of an earlier send is not taken for one of this send.
    exceptionStandBy = false;
    try {
        std::string numeracao;
        // The refusal comes before the batch number is drawn and before the coupon moves to P, so
        // the coupon keeps its state. It is thrown inside the try and therefore ends as a log line
        // and a description.
        server::numeracaoAutomaticaManager(cliente(), "NFCE", numeracao);
        if (numeracao == "1")
            throw ui::Error("Atenção! Operação não permitida!\r    O ducumento NFC-e está com numeração\r      "
                            "automática ativa no ManagerEdoc.");
        // These header lines must lead the request; the coupon's own TX2 lines are appended after
        // them.
        TStringList pedido{"Formato=tx2", "NumLote=" + numeroTexto(GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE))};
        RegistrarLogNFCe("", mmFita, idCupom);
        RegistrarLogNFCe(kSeparador, mmFita, idCupom);
        RegistrarLogNFCe("Início do Envio da NFCe a SEFAZ", mmFita, idCupom);
        RegistrarLogNFCe(" ", mmFita, idCupom);
        // Committed before anything is sent. If a later step fails, the coupon stays in P, which
        // validarEnvioNFCe refuses for a new send and accepts for the resolve, so a coupon that
        // may have reached the server is not simply sent twice.
        setarSituacaoNFCeProcessamento(idCupom);

        TNFCe nfce;
        nfce.id_NFCe = idCupom;
        nfce.TipoEnvio = TipoEnvio;
        gerarTX2NFCe(nfce, mmFita);
        for (const std::string& l : nfce.NFCe) pedido.push_back(l);
        const std::string chave = campo(Q_NFCe, "CHAVE_ACESSO");
        // A coupon keyed in offline contingency sent while the server is in another mode.
        const char modoChave = chave.size() >= 35 ? chave[34] : '0';
        if (!chave.empty() && modoChave == '9' && std::to_string(FormaEmissao.codigo) != "9")
            pedido.push_back("ignorarmodo=true");
        gravarTX2NFCe(idCupom, pedido, mmFita);

        RegistrarLogNFCe("   Enviando arquivo...", mmFita, idCupom);
        RegistrarLogNFCe("   Aguardando retorno da SEFAZ...", mmFita, idCupom);
        // The reply is only kept here. It is judged after the consult, because the consult may
        // show the coupon authorised even when this reply reports an error.
        const std::string envio = cliente().chamar(server::endpoint("nfce.envia"), {{"arquivo", texto(pedido)}});
        // The order of Campos matters: chave stands second, and the parsing below takes the second
        // field by position. A field inserted before it would shift the key.
        const std::string consulta = cliente().get(
            "/ManagerAPIWeb/nfce/consulta?&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,"
            "dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFCe&Filtro=chave=" +
            net::urlEncode(chave) + "&Ordem=handle%20desc");
        // The record's key: the second field of the reply.
        const std::string& d = cliente().delimitador();
        std::string chaveRetorno;
        // Takes the text between the first and second delimiters. With "," and "123,3524,100", p1
        // is 3 and p2 is 8, so four characters from index 4 give "3524". With no second delimiter
        // the rest of the reply is taken; with none at all the key stays empty. The test for an
        // empty delimiter is needed because find would match it at 0.
        if (const auto p1 = consulta.find(d); !d.empty() && p1 != std::string::npos) {
            const auto p2 = consulta.find(d, p1 + d.size());
            chaveRetorno = consulta.substr(p1 + d.size(), p2 == std::string::npos ? std::string::npos : p2 - p1 - d.size());
        }
        RegistrarLogNFCe("   Processando retorno da SEFAZ...", mmFita, idCupom);
        // Must come before the test below and the state changes, which work from the fields of
        // Retorno.
        tratarRetornoContingencia(chaveRetorno, consulta, Retorno, FormaEmissao.descricao, TipoEnvio, idCupom);
        // An error reply to the send counts unless the server nevertheless shows the coupon authorised;
        // the coupon then stays in processing for the resolve instead of taking the consult's state.
        if (Retorno.situacao != "A") server::validaException(envio, d);
        GravarXMLRetornoSefaz(Retorno.xmlDestinatario, consulta, idCupom);
        tratarRetornoNFCe(Retorno, mmFita, TipoEnvio);

        // The coupon's state has been committed by now, so a print that fails from here on ends in
        // the catch below without undoing an authorisation. Outside code 1, R, ENVIADA and
        // REGISTRADA are printed too, although tratarRetornoNFCe has put the coupon back in D.
        const std::string& s = Retorno.situacao;
        if (s == "A") {
            RegistrarLogNFCe("   Autorizado o uso da NFCe", mmFita, idCupom, ui::clGreen, true);
            ImprimirNFe_NFCeManagerEdoc(numeroTexto(idCupom), Retorno.chaveAcesso, TipoEnvio, "I");
        } else if ((s == "R" || s == "ENVIADA" || s == "REGISTRADA") && FormaEmissao.codigo != 1) {
            RegistrarLogNFCe("   " + Retorno.descricaoRetorno, mmFita, idCupom, ui::clGreen, true);
            ImprimirNFe_NFCeManagerEdoc(numeroTexto(idCupom), Retorno.chaveAcesso, TipoEnvio, "I");
        } else {
            RegistrarLogNFCe("   " + Retorno.descricaoRetorno, mmFita, idCupom, ui::clRed, true);
        }
    } catch (const ui::AgentFailure&) {
        // Caught ahead of the general handler so that it reaches the caller instead of becoming a
        // log line.
        throw;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // Writing the log can fail as well. The inner try keeps such a failure from skipping the
        // two assignments below, on which the caller depends.
        try {
            RegistrarLogNFCe("   " + mensagem, mmFita, idCupom, ui::clRed, true);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception&) {
        }
        exceptionStandBy = contemSemCaixa(mensagem, "EspdManNFCeStandByException");
        // EnviarNFCe searches this text for "Exception" to decide whether the send failed.
        Retorno.descricaoRetorno = mensagem;
    }
    // Reached after a normal run and after a handled error, so the log block is closed in both
    // cases.
    RegistrarLogNFCe(" ", mmFita, idCupom);
    RegistrarLogNFCe("Término do Envio da NFCe a SEFAZ", mmFita, idCupom);
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
}

// Turns the server's state into the coupon's state, using the id held in Retorno. A value not
// listed here changes nothing, which leaves the coupon in the P set before the send; an empty one
// returns it to D.
void TF_eDoc::tratarRetornoNFCe(const TRetornoManager& Retorno, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio) {
    const std::string& s = Retorno.situacao;
    const double id = Retorno.id_documento;
    if (s == "A") {
        setarSituacaoNFCeAutorizada(Retorno);
    } else if (s == "G") {
        // The authorised update comes first because it stores protocol, date and key; the second
        // call then replaces only SITUACAO with G. In the reverse order the coupon would end as A.
        setarSituacaoNFCeAutorizada(Retorno);
        setarSituacaoNFCeDenegada(id);
    } else if (s == "P") {
        setarSituacaoNFCeProcessamento(id);
    } else if (s == "D") {
        // A rejected coupon is removed from the server first, so that it can be sent again.
        DescartarNFCe(id, Retorno.chaveAcesso, mmFita, TipoEnvio);
        // Reached only when the discard has not thrown; otherwise the coupon keeps the state it
        // had.
        setarSituacaoNFCeDigitacao(id);
    } else if (s == "R" || s == "ENVIADA" || s == "RECEBIDA" || s == "REGISTRADA" || s.empty()) {
        setarSituacaoNFCeDigitacao(id);
    }
}

// Stores the state together with the protocol, date and access key. A date that cannot be read
// raises before the UPDATE runs, so the coupon is not left half filled.
void TF_eDoc::setarSituacaoNFCeAutorizada(const TRetornoManager& Retorno) {
    const std::string prefixo = "Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ";
    // Stays unset when the reply has no authorisation date, and NVL in the UPDATE then uses the
    // database's SYSDATE.
    db::Value data;
    if (!apara(Retorno.dataAutorizacao).empty()) {
        double serial = 0;
        if (!lerDataHora(Retorno.dataAutorizacao, serial))
            throw ui::Error(prefixo + "'" + Retorno.dataAutorizacao + "' não é uma data e hora válida.");
        data = db::Value::dateTime(serial);
    }
    blocoCupom("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,"
               " DATA_AUTORIZACAO = NVL(:DATA_AUTORIZACAO, SYSDATE), CHAVE_ACESSO = :CHAVE_ACESSO"
               " WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;",
               {{"NUMERO_PROTOCOLO", db::Value::text(Retorno.protocolo)},
                {"DATA_AUTORIZACAO", data},
                {"CHAVE_ACESSO", db::Value::text(Retorno.chaveAcesso)},
                {"ID_CUPOM", Retorno.id_documento}},
               prefixo);
}

// Changes the state alone, so the protocol and key written just before by the authorised update
// remain.
void TF_eDoc::setarSituacaoNFCeDenegada(double id) {
    blocoCupom("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'G' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;",
               {{"ID_CUPOM", id}}, "Problemas ao setar a situação da NFCe para Denegada!\r");
}

// D is the state validarEnvioNFCe demands for a send, so this makes the coupon sendable again.
void TF_eDoc::setarSituacaoNFCeDigitacao(double id) {
    blocoCupom("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;",
               {{"ID_CUPOM", id}}, "Problemas ao setar a situação da NFCe para Digitação\r");
}

// The COMMIT inside the block makes the state permanent at once, and it also ends whatever
// transaction is open in the session that runs it.
void TF_eDoc::setarSituacaoNFCeProcessamento(double id) {
    blocoCupom("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;",
               {{"ID_CUPOM", id}}, "Problemas ao setar a situação da NFCe para Em Processamento!\r");
}

}  // namespace edoc::manager
