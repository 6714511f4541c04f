/*
 * Asks which receipts to print and whether to preview them; it prints nothing itself. The print
 * and preview buttons share one check that at least one box is ticked, then store the choice in
 * vVisualiza and end the modal run with OK for the caller to act on.
 */
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"

namespace edoc::dialogs {

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(ui::Component* owner)
    : TF_Print_Form5(owner, "TF_eDoc_Impressao_Comprovantes") {
    SetName("F_eDoc_Impressao_Comprovantes");
    SetCaption("Impressão Comprovantes");
    B_Imprime->SetCaption("Im&prime");
    cbxComprovanteEntrega = ui::make<ui::CheckBox>(this, "cbxComprovanteEntrega", this);
    cbxComprovanteEntrega->SetCaption("Comprovante de Entrega");
    // The boxes are ticked at creation only; FormShow leaves them alone, so a form shown again
    // keeps the last choice.
    cbxComprovanteEntrega->SetChecked(true);
    cbxRelacaoCanhotos = ui::make<ui::CheckBox>(this, "cbxRelacaoCanhotos", this);
    cbxRelacaoCanhotos->SetCaption("Relação de Canhotos");
    cbxRelacaoCanhotos->SetChecked(true);
    // The base routes both buttons through its guard at creation.
    B_Imprime->OnClick = [this](ui::Component* s) { B_ImprimeClick(s); };
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// A modal run starts without a result, so closing the window gives cancel; only the print buttons
// give OK.
void TF_eDoc_Impressao_Comprovantes::FormShow(ui::Component*) { vVisualiza = false; }

// Warns by itself when neither box is ticked; the callers then return without setting a modal
// result, so the dialog stays open.
bool TF_eDoc_Impressao_Comprovantes::Escolhido() {
    if (cbxComprovanteEntrega->Checked() || cbxRelacaoCanhotos->Checked()) return true;
    ui::MessageDlg("Não foi selecionado uma opção para impressão!", ui::mtWarning, {ui::mbOK});
    return false;
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(ui::Component*) {
    if (!Escolhido()) return;
    vVisualiza = false;
    SetModalResult(ui::mrOk);
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(ui::Component*) {
    if (!Escolhido()) return;
    vVisualiza = true;
    SetModalResult(ui::mrOk);
}

// Leaving skips Escolhido, so it works with both boxes cleared.
void TF_eDoc_Impressao_Comprovantes::B_SairClick(ui::Component*) { SetModalResult(ui::mrCancel); }

}  // namespace edoc::dialogs
