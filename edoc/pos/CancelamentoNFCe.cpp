// Cancelling an authorised coupon in one transaction of the point-of-sale session, committed only when
// the server confirms the cancellation, and voiding ranges of coupon numbers.
#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "platform/db/Dates.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

using namespace edoc::pos::apoio;

// Marks the coupon cancelled in the database first, then asks the server, and keeps the mark only
// if the reply ends with situation "C". Any other situation rolls back and logs the server's
// description, without raising. An exception also rolls back, but is shown in a dialog and ends in
// Abort.
void TF_eDoc::CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                           ui::RichLog* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio) {
    (void)chave_Acesso;  // the coupon's own key is the one cancelled
    const std::string tipo = especie(TipoEnvio);
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
    RegistrarLogNFCe("Cancelando " + tipo + "...", mmFita, id_Cupom);
    abreCupom(Q_Cancelamento_NFCe, id_Cupom, kSqlCancelamentoNFCe);
    // A coupon that does not exist gives "" here, since campo returns that for an empty query, so
    // it takes the same warning path. Leaving at this point needs no rollback because no
    // transaction has been started yet.
    if (campo(Q_Cancelamento_NFCe, "SITUACAO") != "A") {
        ui::MessageDlg("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
                       "\"Autorizada\"!",
                       ui::mtWarning, {ui::mbOK});
        RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
        return;
    }
    const std::string chave = campo(Q_Cancelamento_NFCe, "CHAVE_ACESSO");
    db::Session& s = sessao();
    // A transaction already open on the session is joined rather than nested, so the commit or
    // rollback below also covers whatever the caller had pending in it.
    if (!s.inTransaction()) s.startTransaction();
    auto desfaz = [&s] {
        if (s.inTransaction()) s.rollback();
    };
    try {
        // Checked inside the try so that a refusal gets the same rollback, dialog and log as a
        // database or server error.
        if (existeFechamentoCaixa(id_Cupom)) throw ui::Error("Fechamento de caixa já realizado.");
        setarCupomCancelado(fDataServidor(), Justificativa, UserName, id_Cupom);
        TRetornoManager r;
        solicitarCancelamentoNFCe(chave, Justificativa, r, TipoEnvio, id_Cupom);
        // Kept before the query by key, which receives the same r, so the refusal logged below is
        // the text of the cancellation request itself.
        const std::string descricaoResposta = r.descricaoRetorno;
        if (TipoEnvio == TTipoEnvioNFCe::teNFCE || TipoEnvio == TTipoEnvioNFCe::TeNFE)
            consultarNFCePorChave(chave, TipoEnvio, r, id_Cupom);
        if (r.situacao == "C") {
            // The statement run here carries its own COMMIT, so it must stay inside the "C"
            // branch: reached earlier, it would make the cancelled mark permanent before the
            // server had confirmed.
            setarProtocoloCancelamentoNFCe(chave, r.protocoloCancelamento, id_Cupom);
            RegistrarLogNFCe("   Evento Registrado e Vinculado a " + tipo + "!", mmFita, id_Cupom, ui::clGreen, true);
            if (s.inTransaction()) s.commit();
        } else {
            // The server did not cancel: the coupon stays authorised.
            desfaz();
            RegistrarLogNFCe("   " + descricaoResposta, mmFita, id_Cupom, ui::clRed, true);
        }
    } catch (const ui::AgentFailure&) {
        desfaz();
        throw;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // The rollback comes before the failure is logged: the log is written through the same
        // session, and an entry stored first would be undone with the rest.
        desfaz();
        ui::MessageDlg("Ocorreu um erro durante o cancelamento do Cupom! " + mensagem, ui::mtError, {ui::mbOK});
        RegistrarLogNFCe("   " + mensagem, mmFita, id_Cupom, ui::clRed, true);
        RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
        ui::Abort();
    }
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
}

// True when the coupon's point of sale has a closing dated at or after the coupon's creation. A
// coupon created at 10:00 is blocked by a closing at 18:00, but not by one at 09:00 the same day.
bool TF_eDoc::existeFechamentoCaixa(double id_cupom) {
    const db::Value n = sessao().scalar(
        "SELECT COUNT(*) FECHAMENTO FROM KORVA_PDV.FECHAMENTO F, KORVA_PDV.CUPOM C"
        " WHERE C.ID_CUPOM = :ID_CUPOM AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
        " AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA",
        {{"ID_CUPOM", id_cupom}});
    return !n.isNull() && n.asDouble() > 0;
}

// CNPJ and group come from the point-of-sale parameter query, which setarParametrosEDocNFCe opens
// only for tcDBE. With that query closed or empty, both fields are sent as "".
void TF_eDoc::solicitarCancelamentoNFCe(const std::string& chave, const std::string& Justificativa,
                                        TRetornoManager& Retorno, TTipoEnvioNFCe TipoEnvio, double id) {
    // Each value is a form field of its own: a justification holding "&" or "=" stays one field.
    const std::string resposta =
        cliente().chamar(server::endpoint(TipoEnvio == TTipoEnvioNFCe::teNFCE ? "nfce.cancela" : "nfe.cancela"),
                         {{"ChaveNota", chave},
                          {"Justificativa", Justificativa},
                          {"CNPJ", campo(Q_Parametros_NFCe_DBE, "CNPJ")},
                          {"Grupo", campo(Q_Parametros_NFCe_DBE, "EDOC_GRUPO")}});
    // Runs before the reply is split, so an exception reply raises here and Retorno is left as the
    // caller passed it.
    server::validaException(resposta, cliente().delimitador());
    Retorno.id_documento = id;
    separarRetornoCancelamento(resposta, Retorno);
}

void TF_eDoc::setarProtocoloCancelamentoNFCe(const std::string& /*chave*/, const std::string& protocolo, double id) {
    blocoCupom(
        " BEGIN    UPDATE KORVA_PDV.CUPOM      SET KORVA_PDV.CUPOM.CANCELAMENTO_PROTOCOLO = :CANCELAMENTO_PROTOCOLO "
        "    WHERE KORVA_PDV.CUPOM.ID_CUPOM  = :P_ID_CUPOM;  COMMIT; END; ",
        {{"CANCELAMENTO_PROTOCOLO", db::Value::text(protocolo)}, {"P_ID_CUPOM", id}},
        "Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ");
}

// With MostrarExcecao false a rejection is not checked here, and the caller has to read it from
// the result. The complete reply is kept next to the separated fields.
TRetornoManager TF_eDoc::InutilizarNFCe(const std::string& Serie, const std::string& NotaIni,
                                        const std::string& NotaFin, const std::string& motivo, bool MostrarExcecao,
                                        TTipoEnvioNFCe TipoEnvio) {
    TRetornoManager r;
    const std::string resposta = solicitarInutilizacao(Serie, NotaIni, NotaFin, motivo, TipoEnvio);
    separarRetornoEnvio(resposta, r);
    r.retorno_completo = resposta;
    if (MostrarExcecao) validarRejeicao(resposta);
    return r;
}

std::string TF_eDoc::solicitarInutilizacao(const std::string& Serie, const std::string& NotaIni,
                                           const std::string& NotaFin, const std::string& motivo,
                                           TTipoEnvioNFCe TipoEnvio) {
    // The form takes a two-digit year from the server's date, not the workstation's: 2031 gives
    // "31", and 2005 gives 5, padded to "05".
    const int ano = db::dates::fromSerial(ServerDate()).year % 100;
    const std::string ano2 = (ano < 10 ? "0" : "") + std::to_string(ano);
    const server::Endpoint& e =
        server::endpoint(TipoEnvio == TTipoEnvioNFCe::teNFCE ? "nfce.inutiliza" : "nfe.inutiliza");
    return cliente().postForm(std::string(e.caminho), {{"Ano", ano2},
                                          {"Serie", Serie},
                                          {"NFIni", NotaIni},
                                          {"NFFin", NotaFin},
                                          {"CNPJ", campo(Q_Parametros_NFCe_DBE, "CNPJ")},
                                          {"Justificativa", motivo}});
}

}  // namespace edoc::manager
