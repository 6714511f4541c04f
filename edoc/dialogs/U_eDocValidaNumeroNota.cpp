/*
 * Makes the user type an invoice number and lets the dialog finish only when it equals
 * v_numero_nota, which is 0 unless set from outside.
 */
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"

#include "platform/data/FormatSettings.h"
#include "platform/ui/Dialogs.h"

namespace edoc::dialogs {

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(ui::Component* owner)
    : TFilter5(owner, "TF_eDocValidaNumeroNota") {
    SetName("F_eDocValidaNumeroNota");
    SetCaption("Formulário de Confirmação");
    Width = 360;
    Height = 170;
    GroupBox1 = ui::make<ui::GroupBox>(this, "GroupBox1", this);
    GroupBox1->SetCaption("Informe o Número da Nota");
    Label1 = ui::make<ui::Label>(this, "Label1", GroupBox1);
    Label1->SetCaption("Número");
    Edit1 = ui::make<ui::Edit>(this, "Edit1", GroupBox1);
    Label1->FocusControl = Edit1;
    SpeedButton2->OnClick = [this](ui::Component* s) { SpeedButton2Click(s); };
}

void TF_eDocValidaNumeroNota::SpeedButton2Click(ui::Component* sender) {
    const std::string texto = Edit1->Text();
    // Tested before the conversion, which would raise on an empty text instead of showing this
    // message.
    if (texto.empty()) {
        ui::MessageDlg("É necessário informar o número da Nota!", ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus()) Edit1->SetFocus();
        return;
    }
    // A text that is no number raises the conversion error and the dialog stays.
    if (data::StrToFloat(texto) != v_numero_nota) {
        // Values are compared, not texts: with 1250 expected, 1250 and 01250 pass, while 1251 gets
        // this message and the dialog stays open.
        ui::MessageDlg("O Número de Documento informado (" + texto +
                           ") não corresponde com a Sequencia correta de Numeração das Notas (" +
                           data::FloatToStr(v_numero_nota) + "). Por favor, verifique!",
                       ui::mtError, {ui::mbOK});
        return;
    }
    // The base handler runs only after a match; both refusals return before it.
    TFilter5::SpeedButton2Click(sender);
}

}  // namespace edoc::dialogs
