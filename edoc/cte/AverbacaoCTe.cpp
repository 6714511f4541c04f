// The cargo insurance registration (averbação) of CT-e: the step after sending, resolving and
// cancelling and the "Averbar Seguro" buttons; which operation each CT-e gets, how each reply is
// stored on its insurance rows, the trip orders' insurance and the MDF-e carrying it, and the retry of
// cancellations the insurer left pending.
#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::cte {

namespace {
// Registers CT-e with the cargo insurer through a replaceable sender function and writes each
// reply to the insurance tables. averbarSeguroCTe makes two passes, first over the user's
// selection and then over the CT-e with a pending cancellation, and restores the selection
// afterwards. In each pass processarAverbacaoCTe picks the operation from the CT-e's status, and
// the reply type decides whether gravarRetornoAverbacao is called and what is logged. The sender
// is one static shared by the whole program, so it has to be installed before the first
// registration.
EnvioAverbacao& envio() {
    static EnvioAverbacao e;
    return e;
}
}  // namespace

// Replaces whatever sender was there. Passing an empty function removes it, after which
// envioAverbacaoInstalado returns false.
void instalaEnvioAverbacao(EnvioAverbacao e) { envio() = std::move(e); }
bool envioAverbacaoInstalado() { return bool(envio()); }

void EnviaAverbacaoSeguroCTe(int Operacao, TXMLAverbacao& Retorno, double IdCTe) {
    // The reply is reset first, so nothing left from an earlier CT-e can be taken for part of this
    // one. Without a sender the result is trNaoUtilizaWebService, which the caller passes over
    // silently.
    Retorno = TXMLAverbacao{};
    if (!envio()) {
        Retorno.tipoRetorno = TTipoRetorno::trNaoUtilizaWebService;
        return;
    }
    envio()(Operacao, Retorno, IdCTe);
}

}  // namespace edoc::cte

namespace edoc::manager {

namespace {

// The staging key of the CT-e whose cancelled registration is retried; the user's selection keeps key 1.
constexpr int kChavePendentes = 26;

// Text made only of blanks becomes empty, which gravarRetornoAverbacao relies on to detect a
// missing date. For " ab " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1
// = 2.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

}  // namespace

void TF_eDoc::btnAverbarSeguroClick(ui::Component*) {
    if (FSemControle) {
        ui::MessageDlg("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    RichProgresso->Clear();
    exibirLog("Iniciando processo de Averbação Seguro CTe...", corLogPreto);
    try {
        averbarSeguroCTe(selecionarCTe());
    } catch (const ui::AgentFailure&) {
        // This handler has to stand before the general one, since handlers are tried in order and
        // the general one swallows what it catches.
        throw;
    } catch (const std::exception&) {
        // The step writes its own errors in the log.
    }
}

void TF_eDoc::averbarSeguroCTe(data::Query& Q_CTes) {
    try {
        // The status check runs only when there are rows, but the pending cancellations are
        // processed even if the selection is empty. An exception in the first pass skips the
        // second.
        if (Q_CTes.Active() && Q_CTes.RecordCount() > 0) validarStatusCTe();
        processarAverbacaoCTe(Q_CTes);
        processarAverbacaoCTe(selecionarCTeAverbacaoPendente());
        reselecionarCTe(Q_CTes);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The selection is restored on this path too, so the grid does not stay on the rows the
        // passes moved through.
        reselecionarCTe(Q_CTes);
        exibirLog(e.what(), corLogVermelho);
    }
}

// Works in two steps: the ids of the pending CT-e are staged under their own key, then a second
// query reads those CT-e with the columns processarAverbacaoCTe needs. Clearing the key first
// keeps ids of an earlier run out of the result. The returned query belongs to the form, is left
// open and is refilled by the next call.
data::Query& TF_eDoc::selecionarCTeAverbacaoPendente() {
    shell::LimpaClausulaIn(kChavePendentes);
    Q_CtePendenteAverbacaoSeguro.Close();
    Q_CtePendenteAverbacaoSeguro.Open();
    for (Q_CtePendenteAverbacaoSeguro.First(); !Q_CtePendenteAverbacaoSeguro.Eof(); Q_CtePendenteAverbacaoSeguro.Next())
        shell::InsereClausulaIn(kChavePendentes, Q_CtePendenteAverbacaoSeguro.FieldByName("ID_CTE").Value());
    Q_CtePendenteAverbacaoSeguro.Close();
    Q_CTeAverbacaoPendente.Close();
    Q_CTeAverbacaoPendente.SQL().SetText(
        "SELECT /*PRG #9055*/ C.ID_CTE, C.NUMERO_DOCUMENTO, C.SITUACAO, C.CHAVE_ACESSO FROM KORVA_FIS.CTE C"
        " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = " +
        std::to_string(kChavePendentes) + ") ORDER BY C.NUMERO_DOCUMENTO");
    Q_CTeAverbacaoPendente.Open();
    return Q_CTeAverbacaoPendente;
}

void TF_eDoc::processarAverbacaoCTe(data::Query& Q_CTes) {
    if (!Q_CTes.Active()) return;
    for (Q_CTes.First(); !Q_CTes.Eof(); Q_CTes.Next()) {
        const double id = Q_CTes.FieldByName("ID_CTE").AsFloat();
        const std::string numero = Q_CTes.FieldByName("NUMERO_DOCUMENTO").AsString();
        // Status "C" sends operation 1, a cancellation; any other status sends operation 0, a
        // registration. The same flag later chooses which columns are written.
        const bool cancelamento = Q_CTes.FieldByName("SITUACAO").AsString() == "C";
        const std::string rotulo = cancelamento ? "Cancelamento Averbação" : "Averbado";
        TXMLAverbacao r;
        cte::EnviaAverbacaoSeguroCTe(cancelamento ? 1 : 0, r, id);
        switch (r.tipoRetorno) {
            case TTipoRetorno::trAverbado:
                exibirLog("", corLogPreto);
                gravarRetornoAverbacao(r, cancelamento, id);
                exibirLog("Averbação Seguro. CTe " + r.NumDoc + " " + rotulo +
                              " com Sucesso! Protocolo Averbação: " + r.ProtocoloAverbacao,
                          corLogVerde);
                break;
            case TTipoRetorno::trErroAverbacao:
                exibirLog("", corLogVermelho);
                // Code "001" is only logged and leaves the insurance rows as they were. Any other
                // code, for example "002", also sets them to 'P'.
                if (r.CodigoErro != "001") {
                    // The insurer refused it: the CT-e's registration is pending.
                    gravarRetornoAverbacao(r, cancelamento, id);
                    exibirLog("Averbação Seguro. CTe " + numero + ". Erro: " + r.CodigoErro + " | " + r.DescCompletaErro,
                              corLogVermelho);
                } else {
                    exibirLog("Averbação Seguro. CTe " + r.NumDoc + ". Erro: 001 | " + r.DescCompletaErro, corLogVermelho);
                }
                break;
            case TTipoRetorno::trTeste:
                exibirLog("", corLogVerde);
                // A test reply is stored just like a real acceptance, because
                // gravarRetornoAverbacao treats both types as accepted.
                gravarRetornoAverbacao(r, cancelamento, id);
                exibirLog("Averbação Seguro. CTe " + r.NumDoc + " Averbado com Sucesso! Protocolo Averbação: " +
                              r.ProtocoloAverbacao,
                          corLogVerde);
                break;
            // These two replies write nothing to the log or the tables, and the loop goes on with
            // the next CT-e.
            case TTipoRetorno::trNaoUtilizaWebService:
            case TTipoRetorno::trNaoPossuiSeguradora:
                break;
        }
    }
}

// Leaves the CT-e's insurance rows in one of three states: 'P' when the reply is not an
// acceptance, 'A' after a registration and 'C' after a cancellation. A refusal changes only that
// state, so a number and XML stored earlier remain.
void TF_eDoc::gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe) {
    db::Session& banco = db::database("Data_Base");
    const bool aceito = Retorno.tipoRetorno == TTipoRetorno::trAverbado || Retorno.tipoRetorno == TTipoRetorno::trTeste;
    if (!aceito) {
        banco.execute("UPDATE KORVA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :ID_CTE",
                      {{"ID_CTE", IdCTe}});
        return;
    }
    // The insurer's date and time, or the server's when the reply carries none.
    const bool semData = apara(Retorno.DataAverbacao).empty();
    // SYSDATE is an SQL expression and cannot be passed as a bound value, so the choice is made in
    // the statement text; the insurer's own date is still bound.
    const std::string data =
        semData ? std::string("SYSDATE") : std::string("TO_DATE(:DATA, 'DD/MM/YYYY HH24:MI:SS')");
    db::Params valores = {{"XML", Retorno.XML}, {"NUMERO", Retorno.ProtocoloAverbacao}, {"ID_CTE", IdCTe}};
    // DATA is added only when the statement contains :DATA, which keeps the parameter list in step
    // with the text built above.
    if (!semData) valores.push_back({"DATA", apara(Retorno.DataAverbacao) + " " + apara(Retorno.HoraAverbacao)});
    const std::string& numero = Retorno.ProtocoloAverbacao;
    if (!Cancelamento) {
        banco.execute("UPDATE KORVA_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :XML,"
                      " NUMERO_AVERBACAO = :NUMERO, USUARIO_AVERBACAO = USER, DATA_AVERBACAO = " +
                          data + ", SITUACAO_AVERBACAO = 'A' WHERE ID_CTE = :ID_CTE",
                      valores);
        // The trip order gets the number only on rows of insurers that also appear on this CT-e,
        // so its other insurers keep theirs.
        banco.execute(
            "UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO SET NUMERO_AVERBACAO = :NUMERO"
            " WHERE ID_CTE_VIAGEM_PEDIDO IN (SELECT C.ID_CTE_VIAGEM_PEDIDO FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE)"
            " AND ID_SEGURADORA IN (SELECT S.ID_SEGURADORA FROM KORVA_FIS.CTE_SEGURO S WHERE S.ID_CTE = :ID_CTE)",
            {{"NUMERO", numero}, {"ID_CTE", IdCTe}});
        // An MDF-e carrying the CT-e gets the number once, on its first insurance row.
        const db::ResultSet seguros = banco.query(
            "SELECT MS.ID_MDFE_SEGURO FROM KORVA_FIS.MDFE_SEGURO MS, KORVA_FIS.MDFE_DOCUMENTO MD"
            " WHERE MD.ID_MDFE = MS.ID_MDFE AND MD.ID_CTE = :ID_CTE"
            " AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO A, KORVA_FIS.MDFE_SEGURO MS2"
            " WHERE A.ID_MDFE_SEGURO = MS2.ID_MDFE_SEGURO AND MS2.ID_MDFE = MS.ID_MDFE"
            " AND A.NUMERO_AVERBACAO = :NUMERO)"
            " ORDER BY MS.ID_MDFE_SEGURO",
            {{"ID_CTE", IdCTe}, {"NUMERO", numero}});
        // The result is empty when no MDF-e with insurance carries the CT-e, or when the number is
        // already on one of that MDF-e's insurance rows, so a repeated registration adds no
        // duplicate. Of several rows found, only the one with the lowest id receives the number.
        if (!seguros.empty())
            banco.execute("BEGIN\n  INSERT INTO KORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO,"
                          " NUMERO_AVERBACAO) VALUES (KORVA_FIS.SQ_MDFE_SEGURO_AVERBACAO.NEXTVAL, :ID_MDFE_SEGURO,"
                          " :NUMERO);\n  COMMIT;\nEND;",
                          {{"ID_MDFE_SEGURO", seguros.at(0, "ID_MDFE_SEGURO")}, {"NUMERO", numero}});
        return;
    }
    // The cancellation has its own XML, user and date columns, so those of the registration
    // survive; the number column is shared and takes the protocol of this reply.
    banco.execute("UPDATE KORVA_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :XML, NUMERO_AVERBACAO = :NUMERO,"
                  " USUARIO_CANCELAMENTO = USER, DATA_CANCELAMENTO = " +
                      data + ", SITUACAO_AVERBACAO = 'C' WHERE ID_CTE = :ID_CTE",
                  valores);
    const db::ResultSet registros = banco.query(
        "SELECT A.ID_MDFE_SEGURO_AVERBACAO FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO A, KORVA_FIS.MDFE_SEGURO MS,"
        " KORVA_FIS.MDFE_DOCUMENTO MD WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO AND MD.ID_MDFE = MS.ID_MDFE"
        " AND MD.ID_CTE = :ID_CTE AND A.NUMERO_AVERBACAO = :NUMERO ORDER BY A.ID_MDFE_SEGURO_AVERBACAO",
        {{"ID_CTE", IdCTe}, {"NUMERO", numero}});
    // At most one MDF-e entry is removed, the one with the lowest id among those carrying this
    // number; without a match nothing is deleted.
    if (!registros.empty())
        banco.execute("BEGIN\n  DELETE FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO"
                      " WHERE ID_MDFE_SEGURO_AVERBACAO = :ID_MDFE_SEGURO_AVERBACAO;\n  COMMIT;\nEND;",
                      {{"ID_MDFE_SEGURO_AVERBACAO", registros.at(0, "ID_MDFE_SEGURO_AVERBACAO")}});
}

}  // namespace edoc::manager
