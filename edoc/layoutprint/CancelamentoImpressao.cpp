// Cancelling notes printed on paper: "Integral" cancels the whole note, "Formulário" (shipments only)
// the printed form. The run is the manager's cancellation management; a company without NF-e cancels
// each printed (A) note in the database alone, in one transaction.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

db::Session& banco() { return db::database("Data_Base"); }

}  // namespace

// The 0 or 1 goes through cancelarImpressao to the dialog's opcaoImpressao; 1 is the printed form.
void TF_eDoc::BtnCancelaIntegralClick(ui::Component*) { cancelarImpressao(0); }

void TF_eDoc::BtnCancelaFormularioClick(ui::Component*) { cancelarImpressao(1); }

// The first flag decides all four buttons; the second can only turn the two document buttons back
// on afterwards, so it never unlocks a cancellation by itself.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException) {
    BtnCancelaIntegral->SetEnabled(habilitar);
    btnDocumentosImpressao->SetEnabled(habilitar);
    btnComprovanteImpressao->SetEnabled(habilitar);
    // Only a shipment's note has a form of its own to cancel.
    BtnCancelaFormulario->SetEnabled(PageControl1->ActivePage() == TabSheetRomaneio && habilitar);
    if (habilitarCasoException) {
        btnDocumentosImpressao->SetEnabled(true);
        btnComprovanteImpressao->SetEnabled(true);
    }
}

// Answering No returns before the buttons, the dialog or the shared cancellation data are touched.
void TF_eDoc::cancelarImpressao(int pImprime) {
    data::Query& selecionadas = selecionarNFe();
    verificaSelecaoCancelamento(selecionadas);
    if (ui::MessageDlg("Deseja realmente Cancelar esta(s) Nota(s)?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    try {
        // Holds a reference to the form's own pointer, so the dialog is released on every way out
        // of the try block. On an exception that happens before the handlers below run, so they
        // must not use F_eDocCancelamento.
        struct Libera {
            std::shared_ptr<cancel::DialogoCancelamento>& d;
            ~Libera() { d.reset(); }
        } libera{F_eDocCancelamento};
        if (!cancel::passosCancelamento().dialogoCancelamento)
            throw ui::Error("O diálogo de cancelamento não faz parte desta versão do módulo.");
        F_eDocCancelamento = cancel::passosCancelamento().dialogoCancelamento(*this);
        F_eDocCancelamento->opcaoImpressao(pImprime);
        // The reason and the confirmation flag outlive a run. A flag left true by the run before
        // would let cancelarNotaImpressa write without a new confirmation.
        F_eDocCancelamento->limparJustificativa();
        cancel::dadosCancelamento().justificativa.clear();
        cancel::dadosCancelamento().cancelamento_nota = false;
        habilitaControlesImpressao(false, false);
        gerenciaCancelamento(selecionadas);
        if (cancel::dadosCancelamento().cancelamento_nota && PageControl1->ActivePage() == TabSheetNFe) {
            GroupCancelamento->Height = 50;
            GroupCancelamento->SetVisible(true);
            // A printed note has no authorisation protocol to show.
            for (const char* nome : {"DBEditProtocolo", "LblDBEditProtocolo"})
                if (auto* c = dynamic_cast<ui::Control*>(FindComponent(nome))) c->SetVisible(false);
        }
    } catch (const ui::AgentFailure&) {
        // Listed ahead of the general handler so that it leaves here as it came, with no log line.
        throw;
    } catch (const ui::EAbort&) {
        // An abort is passed on without a log line, after the selection is marked again and the
        // buttons are unlocked.
        remarcarSelecao(Q_NFeSelecionada);
        habilitaControlesImpressao(true, true);
        throw;
    } catch (const std::exception& e) {
        // Other errors end here: they are shown in red in the log and the caller sees a normal
        // return.
        remarcarSelecao(Q_NFeSelecionada);
        exibirLog("", corLogVermelho);
        exibirLog(e.what(), corLogVermelho);
        habilitaControlesImpressao(true, true);
        return;
    }
    habilitaControlesImpressao(true, false);
}

// Cancels one note, with its situation read again from the database rather than taken from the
// list. A note that is missing or not in A brings a warning and a normal return; only a failure
// throws.
void TF_eDoc::cancelarNotaImpressa(double IdNota) {
    try {
        Q_cancelamento.Close();
        Q_cancelamento.ParamByName("id_nota_fiscal").SetValue(data::Variant(IdNota));
        Q_cancelamento.Open();
        if (Q_cancelamento.IsEmpty() || Q_cancelamento.FieldByName("SITUACAO").AsString() != "A") {
            ui::MessageDlg("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!",
                           ui::mtWarning, {ui::mbOK});
            return;
        }
        retornoCancelamentoNFe.clear();
        // Without the confirmation flag nothing is written and no transaction is started.
        if (!cancel::dadosCancelamento().cancelamento_nota) return;
        db::Session& s = banco();
        // A transaction already open is joined, not nested, so the commit below ends that one as
        // well.
        if (!s.inTransaction()) s.startTransaction();
        // The stored cancellation date, else the server's now (the query's NVL).
        cancelarNFeBanco(int(IdNota), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").AsDateTime().serial);
        s.commit();
    } catch (const ui::AgentFailure&) {
        if (banco().inTransaction()) banco().rollback();
        throw;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
        // A missing setting counts as different from 5860 and shows the dialog; the null test has
        // to come before AsFloat.
        if (pais.IsNull() || pais.AsFloat() != 5860)
            ui::MessageDlg("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em vermelho "
                           "no campo \"\"Progresso\"\" !",
                           ui::mtError, {ui::mbOK});
        if (banco().inTransaction()) banco().rollback();
        // Thrown again after the rollback with the text alone, so the caller learns that this note
        // failed.
        throw ui::Error(texto);
    }
}

}  // namespace edoc::manager
