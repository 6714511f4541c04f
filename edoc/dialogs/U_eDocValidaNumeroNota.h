#pragma once
// TF_eDocValidaNumeroNota ("Formulário de Confirmação"): before a layout print the user types the
// number of the first invoice, which must be the one the numbering expects (v_numero_nota).
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Filter5.h"

namespace edoc::dialogs {

class TF_eDocValidaNumeroNota : public shell::forms::TFilter5 {
public:
    explicit TF_eDocValidaNumeroNota(ui::Component* owner);
    void SpeedButton2Click(ui::Component* sender);

    ui::GroupBox* GroupBox1;
    ui::Label* Label1;
    ui::Edit* Edit1;
    double v_numero_nota = 0;
};

}  // namespace edoc::dialogs
