// The loads of invoiced notes handed to outside services: trip monitoring (send after invoicing,
// cancel after a cancellation), meat traceability, the stock-reclassification webhook when an
// invoicing is undone, and the load's commitment term printed from a document model.
#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "integrations/console/Webhooks_API_Reclassificacao.h"
#include "integrations/trip/U_IntegracaoMonitoramento.h"
#include "integrations/trip/U_IntegracaoSafeTrace.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVerde;
using manager::corLogVermelho;

namespace {

// The loads of the selected exit notes (key 1), a transshipment load under its master's number.
db::ResultSet romaneiosMonitoramento() {
    // R is the load the note belongs to and M the load that is reported. With TRANSBORDO_CARGA = 1
    // and a master, M is the master: load 50 under master 40 comes out as 40. Without a master
    // number it stays 50. The two note counts are taken on R, while the carrier flag, the status
    // and the protocol come from M. A note without a situation counts as 'G', so it is pending,
    // and a load without a status counts as 'P'. The carrier is outer joined, so a load without
    // one still appears, with the flag at 0.
    return banco().query(
        "SELECT /*PRG #9090*/ M.SEQUENCIAL_ROMANEIO, NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO,"
        " NVL(M.POSSUI_ROMANEIO_TRANSBORDO, 0) POSSUI_ROMANEIO_TRANSBORDO,"
        " (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
        " AND NVL(S.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,"
        " (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
        " AND S.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,"
        " NVL(M.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO, M.PROTOCOLO_ENVIO_MONI"
        " FROM KORVA_VEN.ROMANEIO R, KORVA_VEN.ROMANEIO M, KORVA_VEN.TRANSPORTADORA T"
        " WHERE M.SEQUENCIAL_ROMANEIO = CASE WHEN NVL(R.TRANSBORDO_CARGA, 0) = 1"
        " THEN NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) ELSE R.SEQUENCIAL_ROMANEIO END"
        " AND T.SEQUENCIAL_TRANSPORTADORA(+) = M.SEQUENCIAL_TRANSPORTADORA"
        " AND R.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA S"
        " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1))"
        " ORDER BY R.SEQUENCIAL_ROMANEIO");
}

double empresaAtiva(manager::TF_eDoc& f) {
    // The company of the row the visible tab stands on wins. The module's parameter is used when
    // the tab has no query, when its query is closed or empty, or when it has no CODIGO_EMPRESA
    // column.
    data::Query* aba = f.queryAtiva();
    if (aba && aba->Active() && !aba->IsEmpty() && aba->FindField("CODIGO_EMPRESA"))
        return aba->FieldByName("CODIGO_EMPRESA").AsFloat();
    return f.cliente().parametros().codigo_empresa;
}

// Load numbers travel as doubles, so 1234.0 is written "1234". A value with a fraction, such as
// 12.5, keeps its own text, and null gives "".
std::string inteiro(const db::Value& v) {
    if (v.isNull()) return "";
    const double d = v.asDouble();
    return double(static_cast<long long>(d)) == d ? std::to_string(static_cast<long long>(d)) : v.asString();
}

// The clients' log writers focus the log, which only a shown manager can give; hidden (run by a
// caller that never shows it) the manager's own writer puts the same line.
void logMonitoramento(manager::TF_eDoc& f, const std::string& texto, ui::Color cor) {
    if (f.Visible()) integrations::trip::exibirLogMonitoramento(*f.RichProgresso, texto, cor);
    else f.exibirLog(texto, cor);
}
void logSafeTrace(manager::TF_eDoc& f, const std::string& texto, ui::Color cor) {
    if (f.Visible()) integrations::safetrace::exibirLogSafeTrace(*f.RichProgresso, texto, cor);
    else f.exibirLog(texto, cor);
}

}  // namespace

// Works on the notes that stand under key 1 when it is called, so the selection must be filled
// before. The list is read once, ahead of the loop, and a status changed by one send does not
// alter the rows still to come.
void enviarMonitoramentoRomaneios(manager::TF_eDoc& f) {
    const db::ResultSet cargas = romaneiosMonitoramento();
    const double empresa = empresaAtiva(f);
    for (std::size_t i = 0; i < cargas.rows.size(); ++i) {
        // A load goes out only when its carrier uses the monitoring, none of its notes is still
        // pending and its status is 'P'. One pending note among ten holds the whole load back,
        // without a log line.
        if (cargas.at(i, "UTILIZA_SISTEMA_MONITORAMENTO").asInt() != 1 ||
            cargas.at(i, "POSSUI_NOTA_PENDENTES").asInt() > 0 || cargas.at(i, "STATUS_MONITORAMENTO").asString() != "P")
            continue;
        const double romaneio = cargas.at(i, "SEQUENCIAL_ROMANEIO").asDouble();
        const std::string nome = inteiro(cargas.at(i, "SEQUENCIAL_ROMANEIO"));
        // Each load has its own try: a failure becomes a red log line and the next load is still
        // sent.
        try {
            logMonitoramento(f, " ", corLogPreto);
            logMonitoramento(f, "Iniciando o envio do XML da Viagem... Romaneio: " + nome, corLogPreto);
            std::string envio, retorno, mensagem;
            // Starts at -1 so that a client which returns without setting a protocol lands in the
            // error branch below. Only 1 or more counts as sent.
            int protocolo = -1;
            // A function installed in clientesExpedicao() takes the place of the real client. Both
            // get the same arguments, so a change to one call has to be made in the other too.
            if (clientesExpedicao().enviaViagemMonitoramento)
                clientesExpedicao().enviaViagemMonitoramento(empresa, romaneio, true, envio, retorno, protocolo, mensagem);
            else
                integrations::trip::EnviaViagemMonitoramento(empresa, romaneio, true, envio, retorno, protocolo, mensagem);
            if (protocolo < 1) {
                logMonitoramento(f, "Erro: " + mensagem, corLogVermelho);
            } else {
                logMonitoramento(f, "Envio do XML Concluído!", corLogVerde);
                logMonitoramento(f, mensagem, corLogVerde);
            }
        } catch (const ui::AgentFailure&) {
            // Must stay ahead of the general handler: an AgentFailure ends the whole run instead
            // of being logged as one load's error.
            throw;
        } catch (const std::exception& e) {
            logMonitoramento(f, "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + nome + ". Erro: " + e.what(),
                             corLogVermelho);
        }
    }
}

// The counterpart of the send, over the same query and key 1. It reads the notes' situations as
// they are in the database, so the cancellation of the notes has to be recorded before this runs.
void cancelarMonitoramentoRomaneios(manager::TF_eDoc& f) {
    const db::ResultSet cargas = romaneiosMonitoramento();
    const double empresa = empresaAtiva(f);
    for (std::size_t i = 0; i < cargas.rows.size(); ++i) {
        const std::string status = cargas.at(i, "STATUS_MONITORAMENTO").asString();
        // The trip is cancelled only when its status is 'A' or 'M' and no note of the load is left
        // in situation 'I' or pending. With two notes, cancelling the first leaves a count of 1
        // and the trip stands; cancelling the second brings it to 0 and the trip is cancelled.
        if (cargas.at(i, "UTILIZA_SISTEMA_MONITORAMENTO").asInt() != 1 ||
            cargas.at(i, "POSSUI_NOTA_PENDENTES").asInt() > 0 || (status != "A" && status != "M") ||
            cargas.at(i, "POSSUI_NOTA_APROVADAS").asInt() > 0)
            continue;
        const std::string nome = inteiro(cargas.at(i, "SEQUENCIAL_ROMANEIO"));
        try {
            logMonitoramento(f, "", corLogPreto);
            logMonitoramento(f, "Iniciando o cancelamento da Integração da Viagem...", corLogPreto);
            const db::Value& p = cargas.at(i, "PROTOCOLO_ENVIO_MONI");
            // A load without a recorded protocol is passed on with protocol 0, and the load number
            // goes along as text.
            const int protocolo = p.isNull() ? 0 : int(p.asInt());
            std::string xml, mensagem;
            // As with the protocol of the send, -1 makes an untouched result an error; 1 or more
            // means cancelled.
            int codigo = -1;
            if (clientesExpedicao().cancelaViagemMonitoramento)
                clientesExpedicao().cancelaViagemMonitoramento(protocolo, nome, "", empresa, true, xml, codigo, mensagem);
            else
                integrations::trip::CancelaViagemMonitoramento(protocolo, nome, "", empresa, true, xml, codigo, mensagem);
            if (codigo < 1) {
                logMonitoramento(f, "Erro: " + mensagem, corLogVermelho);
            } else {
                logMonitoramento(f, "Integração Viagem Cancelada! " + mensagem, corLogVerde);
                logMonitoramento(f, mensagem, corLogVerde);
            }
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            logMonitoramento(f, "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + nome + ". Erro: " + e.what(),
                             corLogVermelho);
        }
    }
}

void BtnMonitoramentoClick(manager::TF_eDoc& f) {
    // The handler can also be called from code, so the button's state is checked here as well as
    // by the screen.
    if (!f.BtnMonitoramento->Enabled()) return;
    if (ui::MessageDlg("Confirma o envio do XML Viagem para Monitoramento?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    // The selection comes before the send, which finds its loads through the notes under key 1.
    f.selecionarNFe();
    enviarMonitoramentoRomaneios(f);
}

// Unlike the trip sends, this one takes the load number straight from the note, without going to a
// master load.
void enviarRomaneiosSafeTrace(manager::TF_eDoc& f) {
    // A load qualifies through a single note in situation 'I' whose client has ATIVO_SAFE_TRACE =
    // 1. DISTINCT keeps a load with several such notes from being sent more than once.
    const db::ResultSet cargas = banco().query(
        "SELECT /*PRG #9091*/ DISTINCT S.SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.CLIENTE C"
        " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND S.SITUACAO = 'I'"
        " AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1"
        " AND S.SEQUENCIAL_ROMANEIO IS NOT NULL ORDER BY S.SEQUENCIAL_ROMANEIO");
    const double empresa = empresaAtiva(f);
    for (std::size_t i = 0; i < cargas.rows.size(); ++i) {
        const double romaneio = cargas.at(i, "SEQUENCIAL_ROMANEIO").asDouble();
        try {
            logSafeTrace(f, " ", corLogPreto);
            logSafeTrace(
                f, "Iniciando o envio do XML da Safe Trace... Romaneio: " + inteiro(cargas.at(i, "SEQUENCIAL_ROMANEIO")),
                corLogPreto);
            if (clientesExpedicao().enviaRomaneioSafeTrace) clientesExpedicao().enviaRomaneioSafeTrace(true, romaneio, empresa);
            else integrations::safetrace::EnviaRomaneioSafeTrace(true, romaneio, empresa);
            // The client gives no result code here: coming back without an exception is what
            // counts as success.
            logSafeTrace(f, "Envio do XML Concluído!", corLogVerde);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception&) {
            // The client recorded the failure on the load and notified the person in charge.
        }
    }
}

// Failures are raised to the caller, not just logged as in the load sends above, so undoing an
// invoicing learns that the webhook did not accept the change.
void enviarWebhookReclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao) {
    try {
        double romaneio = 0;
        try {
            std::size_t fim = 0;
            // The whole text has to be a number. For "123abc" stod stops at position 3 of 6, so
            // the number is set back to 0; "abc" or an empty text makes stod throw, which also
            // ends in 0. The number serves only the lot question, and the service receives the
            // text as it came.
            romaneio = std::stod(AId_Reclassificacao, &fim);
            if (fim != AId_Reclassificacao.size()) romaneio = 0;
        } catch (const std::exception&) {
            romaneio = 0;
        }
        // The lot question is asked first, and the integration's setup is looked up only for a
        // load that has lots. When either is missing the call ends quietly.
        if (!pedidoPossuiLote(romaneio) || !shell::ExisteIntegracaoAPI("ZarventoWebhooks", "Reclassificacao")) return;
        const std::string resultado =
            clientesExpedicao().postReclassificacao
                ? clientesExpedicao().postReclassificacao(AId_Reclassificacao, AOperacao, "FAT", "N")
                : integrations::console::PostReclassificacaoNaSessaoDoModulo(AId_Reclassificacao, AOperacao, "FAT", "N");
        // Any answer other than "OK" is thrown here and caught just below, so a refusal and a
        // broken connection reach the caller in the same form.
        if (resultado != "OK") throw std::runtime_error(resultado);
    } catch (const ui::AgentFailure&) {
        // Passed on unwrapped, since the next handler would turn it into an ordinary ui::Error.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error("Erro ao comunicar com o WebHooks \r" + std::string(e.what()));
    }
}

void btnTermoCompromissoClick(manager::TF_eDoc& f) {
    data::Query& p = f.Q_ParametrosVendas;
    if (!p.Active()) {
        p.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(empresaAtiva(f)));
        p.Open();
    }
    // Checked before the selection is touched: without a configured document the notes under key 1
    // stay as they were.
    if (p.IsEmpty() || p.FieldByName("ID_DOCUMENTO_TERMO_COMPROMISSO").IsNull()) {
        ui::MessageDlg("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                       "Comerciais aba Faturamento. Verifique!",
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const double documento = p.FieldByName("ID_DOCUMENTO_TERMO_COMPROMISSO").AsFloat();
    // Key 1 is emptied before the load tab's notes are selected, so that notes of an earlier
    // selection do not add their loads to the term.
    shell::LimpaClausulaIn(1);
    f.selecionarNotasRomaneio();
    const db::ResultSet cargas = banco().query(
        "SELECT DISTINCT NS.SEQUENCIAL_ROMANEIO SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA NS"
        " WHERE NS.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND NS.SEQUENCIAL_ROMANEIO IS NOT NULL ORDER BY NS.SEQUENCIAL_ROMANEIO");
    if (cargas.empty()) return;
    std::string romaneios;
    // The document receives all the loads in one text parameter, one per line in ascending order:
    // loads 101 and 102 give "101\r\n102".
    for (std::size_t i = 0; i < cargas.rows.size(); ++i)
        romaneios += (i ? "\r\n" : "") + inteiro(cargas.at(i, "SEQUENCIAL_ROMANEIO"));
    data::Params parametros;
    parametros.CreateParam(data::FieldType::String, "SEQUENCIAL_ROMANEIO", data::ParamType::Input).SetAsString(romaneios);
    // Printing has no built-in client to fall back on, unlike the sends above. Without the
    // installed function the click ends in this message, and only after at least one load was
    // found.
    if (!clientesExpedicao().imprimeDocumentoSemTela)
        throw ui::Error("A impressão de documentos não faz parte desta versão do módulo.");
    clientesExpedicao().imprimeDocumentoSemTela(documento, parametros);
}

}  // namespace edoc::shipment
