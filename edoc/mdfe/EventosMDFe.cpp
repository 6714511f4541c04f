// The events an authorised MDF-e receives at the tax authority through the document server: its
// cancellation (run by the cancel facade with the cancellation dialog), its closing at the end of the
// trip ("Encerra") and a further driver ("Inserir Condutor"). Each selected manifest gets one request
// inside a database transaction of its own (started unless one is open), committed once the server's
// reply passed its checks and rolled back otherwise.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/ComunsMDFe.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace edoc::manager {

using mdfe::apara;
using mdfe::aviso;
using mdfe::texto;

namespace {

// The same named session that the state writers in blocoMDFe use, so their COMMIT also ends a
// transaction opened through it.
db::Session& banco() { return db::database("Data_Base"); }

// The query is closed before its parameter changes and then reopened, so the rows belong to the
// new id and not to the one before.
void abre(data::Query& q, const char* parametro, double id) {
    q.Close();
    q.ParamByName(parametro).SetValue(data::Variant(id));
    q.Open();
}

// Joins a transaction that is already open instead of starting a second one. In that case
// confirmaTransacao and desfazTransacao also end the work that was pending before the call.
void iniciaTransacao() {
    if (!banco().inTransaction()) banco().startTransaction();
}

void desfazTransacao() {
    // Does nothing when no transaction is open, so error handlers may call it whether the failure
    // came before the start or after the commit.
    if (banco().inTransaction()) banco().rollback();
}

void confirmaTransacao() {
    if (banco().inTransaction()) banco().commit();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Cancellation

void TF_eDoc::verificaSelecaoCancelamentoMDFe(data::DataSet& Selecionados) {
    // Every selected manifest is looked at, from the first row.
    std::string lista;
    int linhas = 0;
    for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next()) {
        ++linhas;
        const std::string s = texto(Selecionados, "SITUACAO_MDFE");
        // Authorised and closed manifests pass this first check; the others are collected by
        // number for a single message. With 10 in typing, 11 authorised and 12 in processing, the
        // list becomes "10,12".
        if (s == "A" || s == "E") continue;
        if (!lista.empty()) lista += ",";
        lista += texto(Selecionados, "NUMERO_MDFE");
    }
    Selecionados.First();
    // A manifest's cancellation never reprints anything.
    cancel::dadosCancelamento().reimprime = 0;
    if (!lista.empty()) {
        aviso("Não é permitido o cancelamento da(s) MDFe(s) " + lista +
              " pois somente é permitido o cancelamento de MDFe Autorizadas! ");
        // Leaves by exception, so the cancellation does not go on to the dialog even if just one
        // of the selected manifests is refused.
        ui::Abort();
    }
    // Counted separately because an empty selection also leaves the list of refused manifests
    // empty and would otherwise pass as valid.
    if (linhas == 0) {
        aviso("Atenção! Selecione uma MDFe para prosseguir! ");
        ui::Abort();
    }
}

void TF_eDoc::gerenciaCancelamentoMDFe(data::Query& Selecionados) {
    // The dialog is built on first use through a registered factory and kept for later
    // cancellations; without that factory the action stops with an error.
    if (!F_eDocCancelamento) {
        if (!cancel::passosCancelamento().dialogoCancelamento)
            throw ui::Error("O diálogo de cancelamento não faz parte desta versão do módulo.");
        F_eDocCancelamento = cancel::passosCancelamento().dialogoCancelamento(*this);
    }
    // The dialog is reused, so the reason typed for an earlier cancellation has to be cleared
    // before it is shown.
    F_eDocCancelamento->limparJustificativa();
    cancel::dadosCancelamento().reimprime = 0;
    F_eDocCancelamento->ShowModal();
    // The user's decision is read from the shared cancellation data, not from the result of
    // ShowModal. Without a confirmation, nothing has been sent or changed.
    if (!cancel::dadosCancelamento().cancelamento_nota) return;
    consultarStatusMDFe();
    // Ids are gathered first, so the requests do not depend on the position of the selection
    // query.
    std::vector<double> ids;
    for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next())
        ids.push_back(Selecionados.FieldByName("ID_MDFE").AsFloat());
    Selecionados.First();
    // An error raised for one manifest ends the loop: those already cancelled stay so, and the
    // later ones are not sent. A manifest in the wrong state just gives a notice, and the next one
    // follows.
    for (double id : ids) cancelarMDFe(id);
    reselecionarMDFe(Selecionados);
}

void TF_eDoc::cancelarMDFe(double IdMdfe) {
    abre(Q_CancelamentoMDFe, "ID_MDFE", IdMdfe);
    // The state is read again from the database right before the request, and here "A" alone is
    // accepted. A manifest that is missing gets the same notice.
    if (Q_CancelamentoMDFe.IsEmpty() || texto(Q_CancelamentoMDFe, "SITUACAO_MDFE") != "A") {
        aviso("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
        return;
    }
    // Committed by itself: a refused or failed request leaves the manifest in processing for Resolve.
    setarSituacaoMDFeProcessamento(IdMdfe);
    // Emptied so that a request that fails before its reply is read does not leave the previous
    // manifest's message behind.
    retornoCancelamentoMDFe.clear();
    try {
        exibirLog("Configurando Cancelamento...", corLogPreto);
        iniciaTransacao();
        const server::Valores linha = {{"ChaveNota", texto(Q_CancelamentoMDFe, "CHAVE_ACESSO")},
                                       {"Justificativa", cancel::dadosCancelamento().justificativa},
                                       {"DHEvento", texto(Q_CancelamentoMDFe, "DATA_HORA_EVENTO")}};
        exibirLog("Carregando dados Cancelamento...", corLogPreto);
        exibirLog("Recebendo Retorno...", corLogPreto);
        const std::string resposta = cliente().chamar(server::endpoint("mdfe.cancela"), linha);
        server::validaException(resposta, cliente().delimitador());
        // Checks the reply and writes the cancellation inside the open transaction; if it throws,
        // the handlers below roll that write back.
        validaRetornoCancelamentoMDFe(resposta, IdMdfe);
        confirmaTransacao();
    } catch (const ui::AgentFailure&) {
        desfazTransacao();
        throw;
    } catch (const ui::EAbort&) {
        desfazTransacao();
        throw;
    } catch (const std::exception& e) {
        const std::string t = e.what();
        desfazTransacao();
        throw ui::Error(t);
    }
}

// Splits the reply, accepts it only with code 135 and records protocol, reason, user and state. It
// must run inside the caller's transaction, as it does not commit.
std::string TF_eDoc::validaRetornoCancelamentoMDFe(const std::string& retorno, double id_mdfe) {
    const server::RetornoCancelamento r = server::separarRetornoCancelamento(retorno, cliente().delimitador());
    // Stored before the code is checked, so the server's message is available for a refusal as
    // well as for a success.
    retornoCancelamentoMDFe = apara(r.mensagem);
    const std::string codigo = apara(r.codigo);
    // A refusal becomes an exception carrying the server's message, which makes cancelarMDFe roll
    // back.
    if (codigo != "135") throw ui::Error(retornoCancelamentoMDFe);
    // Inside the caller's transaction: the cancellation request commits it.
    banco().execute("BEGIN\n  UPDATE KORVA_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo,"
                    " JUSTIFICATIVA_CANCELAMENTO = :justificativa, USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO_MDFE = 'C'"
                    " WHERE ID_MDFE = :id_mdfe;\nEND;",
                    {{"protocolo", apara(r.protocolo)},
                     {"justificativa", cancel::dadosCancelamento().justificativa},
                     {"id_mdfe", id_mdfe}});
    exibirLog("", corLogVerde);
    exibirLog(retornoCancelamentoMDFe, corLogVerde);
    return codigo;
}

// ---------------------------------------------------------------------------------------------------
// Closing

void TF_eDoc::btnEncerraClick(ui::Component*) { encerrarFacade(); }

// Asks for confirmation, closes the selected manifests and shows ordinary errors in the progress
// log instead of passing them on.
void TF_eDoc::encerrarFacade() {
    if (!abaMDFeAtiva()) return;
    if (ui::MessageDlg("Deseja realmente Encerrar esta(s) MDFe(s)?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    try {
        RichProgresso->Clear();
        // The buttons stay off while requests run. They are switched on again on both ways out: in
        // the AgentFailure clause, which rethrows, and at the end for success and logged errors.
        habilitaBotoes(false);
        gerenciaEncerramentoMDFe(selecionarMDFe());
    } catch (const ui::AgentFailure&) {
        habilitaBotoes(true);
        throw;
    } catch (const std::exception& e) {
        const std::string t = e.what();
        // The grid is refreshed and marked again before the message is logged, since manifests
        // closed before the failure have already changed state.
        reselecionarMDFe(Q_MDFeSelecionado);
        exibirLog("", corLogVermelho);
        exibirLog(t, corLogVermelho);
    }
    habilitaBotoes(true);
}

void TF_eDoc::gerenciaEncerramentoMDFe(data::Query& Selecionados) {
    consultarStatusMDFe();
    std::vector<double> ids;
    for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next())
        ids.push_back(Selecionados.FieldByName("ID_MDFE").AsFloat());
    Selecionados.First();
    // Manifests are closed one after another, each with its own commit. An error ends the loop,
    // and encerrarFacade then refreshes the grid in place of the call below.
    for (double id : ids) encerrarMDFe(id);
    reselecionarMDFe(Selecionados);
}

void TF_eDoc::encerrarMDFe(double IdMdfe) {
    abre(Q_EncerramentoMDFe, "ID_MDFE", IdMdfe);
    // Only a manifest that is authorised in the database at this moment is sent; any other gives a
    // notice and the loop goes on.
    if (Q_EncerramentoMDFe.IsEmpty() || texto(Q_EncerramentoMDFe, "SITUACAO_MDFE") != "A") {
        aviso("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!");
        return;
    }
    try {
        exibirLog("Configurando Encerramento...", corLogPreto);
        iniciaTransacao();
        const std::string chave = texto(Q_EncerramentoMDFe, "CHAVE_ACESSO");
        // Closed where the issuer is, on the stored closing date (today when none is stored).
        const server::Valores linha = {
            {"ChaveNota", chave},
            {"DHEvento", texto(Q_EncerramentoMDFe, "DATA_HORA_EVENTO")},
            {"NumProtocolo", texto(Q_EncerramentoMDFe, "NUMERO_PROTOCOLO")},
            {"SequenciaEvento", "1"},
            {"DataEncerramento", texto(Q_EncerramentoMDFe, "DATA_ENCERRAMENTO_MDFE")},
            {"CodUfEncerramento", mdfe::inteiroTexto(Q_EncerramentoMDFe.FieldByName("EMITENTE_UF_CODIGO_IBGE"))},
            {"CodMunicipioEncerramento",
             mdfe::inteiroTexto(Q_EncerramentoMDFe.FieldByName("EMITENTE_MUNICIPIO_CODIGO"))}};
        exibirLog("Carregando dados Encerramento...", corLogPreto);
        exibirLog("Recebendo Retorno...", corLogPreto);
        const std::string resposta = cliente().chamar(server::endpoint("mdfe.encerra"), linha);
        server::validaException(resposta, cliente().delimitador());
        exibirLog("Processando retorno...", corLogPreto);
        // Commits as soon as the closing reply has passed its check. If the consult below fails,
        // the rollback has nothing of the request left to undo.
        confirmaTransacao();
        TRetornoManager retorno;
        // The closing date and protocol are taken from a fresh consult and not from the reply to
        // the request. If that consult does not yet report "E", the row is left unchanged and only
        // the log line is written.
        consultarMDFe(chave, retorno, IdMdfe);
        setarSituacaoMDFeEncerrado(retorno);
        logRetornoMDFe(retorno);
    } catch (const ui::AgentFailure&) {
        desfazTransacao();
        throw;
    } catch (const ui::EAbort&) {
        desfazTransacao();
        throw;
    } catch (const std::exception& e) {
        const std::string t = e.what();
        desfazTransacao();
        // The box points to the red text in the progress log; that text appears once the error
        // thrown below reaches encerrarFacade.
        ui::MessageDlg("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                       "campo \"Progresso\" !",
                       ui::mtError, {ui::mbOK});
        throw ui::Error(t);
    }
}

// ---------------------------------------------------------------------------------------------------
// New driver

// The marks of the grid as they stand are the manifests the driver goes to.
void TF_eDoc::btnInserirCondutorClick(ui::Component*) {
    // The return value is not needed, because incluirCondutorMDFe reopens the selection query and
    // reads the manifests from it.
    selecionarMDFe();
    incluirCondutorMDFe();
}

void TF_eDoc::pesquisarCondutor(data::Variant& Codigo) {
    // The search form is a shared object that may not have been created, so it is tested before
    // use.
    if (!shell::forms::F_PesquisaGlobal5) throw ui::Error("A pesquisa de condutores não está disponível.");
    Codigo = shell::forms::F_PesquisaGlobal5->Open(mdfe::sqlPesquisaCondutor(), 1, 3, 3, shell::forms::pgWordSearch,
                                                   "Código");
}

void TF_eDoc::incluirCondutorMDFe() {
    data::Variant codigo;
    pesquisarCondutor(codigo);
    // A null code means that no driver was chosen; the action ends without a message.
    if (codigo.IsNull()) return;
    Q_DadosCondutorMDFe.Close();
    Q_DadosCondutorMDFe.ParamByName("CODIGO").SetValue(codigo);
    Q_DadosCondutorMDFe.Open();
    exibirLog("Configurando a Inserção do Condutor...", corLogPreto);
    // The driver is looked up once, before any manifest is read, and the same row then serves
    // every request of the loop. Without it, nothing is sent.
    if (Q_DadosCondutorMDFe.IsEmpty()) {
        exibirLog("Condutor " + mdfe::inteiroTexto(codigo) + "não localizado...", corLogVermelho);
        return;
    }
    // Reopened to read the selection and its states as they stand now, not as they were when the
    // query was last opened.
    Q_MDFeSelecionado.Close();
    Q_MDFeSelecionado.Open();
    std::vector<std::pair<double, std::string>> mdfes;
    for (Q_MDFeSelecionado.First(); !Q_MDFeSelecionado.Eof(); Q_MDFeSelecionado.Next())
        mdfes.emplace_back(Q_MDFeSelecionado.FieldByName("ID_MDFE").AsFloat(), texto(Q_MDFeSelecionado, "SITUACAO_MDFE"));
    Q_MDFeSelecionado.First();
    for (const auto& [id, situacao] : mdfes) {
        // The first manifest that is not authorised ends the whole run. With states A, D, A the
        // first gets the driver, the second gives the notice, and the third is not sent.
        if (situacao != "A") {
            aviso("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!");
            RichProgresso->Clear();
            break;
        }
        try {
            exibirLog("Configurando a Inserção do Condutor...", corLogPreto);
            iniciaTransacao();
            // The closing query is shared with this event because it supplies the same access key,
            // event time and authorisation protocol.
            abre(Q_EncerramentoMDFe, "ID_MDFE", id);
            const server::Valores linha = {{"ChaveNota", texto(Q_EncerramentoMDFe, "CHAVE_ACESSO")},
                                           {"DHEvento", texto(Q_EncerramentoMDFe, "DATA_HORA_EVENTO")},
                                           {"NumProtocolo", texto(Q_EncerramentoMDFe, "NUMERO_PROTOCOLO")},
                                           {"SequenciaEvento", "1"},
                                           {"Documento", "ICO"},
                                           {"NomeCondutor", texto(Q_DadosCondutorMDFe, "NOME")},
                                           {"CPFCondutor", texto(Q_DadosCondutorMDFe, "CPF_CNPJ")}};
            exibirLog("Carregando dados Condutor...", corLogPreto);
            exibirLog("Recebendo Retorno...", corLogPreto);
            const std::string resposta = cliente().chamar(server::endpoint("mdfe.inccond"), linha);
            server::validaException(resposta, cliente().delimitador());
            // The driver is recorded locally only after the server's reply passed its check, and
            // in the same transaction, so a failing insert is rolled back.
            gravarCondutorMDFe(Q_DadosCondutorMDFe, id);
            confirmaTransacao();
        } catch (const ui::AgentFailure&) {
            desfazTransacao();
            throw;
        } catch (const ui::EAbort&) {
            desfazTransacao();
            throw;
        } catch (const std::exception& e) {
            const std::string t = e.what();
            desfazTransacao();
            // Stops the loop at the first failure; drivers added to earlier manifests are already
            // committed and remain.
            throw ui::Error(t);
        }
    }
}

void TF_eDoc::gravarCondutorMDFe(data::Query& Condutor, double IdMdfe) {
    // Without a driver row the method returns silently and inserts nothing, while the caller still
    // goes on to commit.
    if (!Condutor.Active() || Condutor.IsEmpty()) return;
    // Committed by the caller's transaction, with the event it records.
    banco().execute("INSERT INTO KORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)"
                    " VALUES (:id_mdfe_motorista, :id_mdfe, :id_entidade, :nome, :cpf)",
                    {{"id_mdfe_motorista", shell::ProximoSequencial("KORVA_FIS.SQ_MDFE_MOTORISTA")},
                     {"id_mdfe", IdMdfe},
                     {"id_entidade", data::ToDbValue(Condutor.FieldByName("ID_ENTIDADE").Value())},
                     {"nome", data::ToDbValue(Condutor.FieldByName("NOME").Value())},
                     {"cpf", data::ToDbValue(Condutor.FieldByName("CPF_CNPJ").Value())}});
}

}  // namespace edoc::manager
