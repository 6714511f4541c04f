#pragma once
// The recipient-manifest dialog: the keys chosen in the inbox, the event to declare and its
// justification. The event date and the time zone are shown for reference only.
#include <string>

#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Filter5.h"

namespace invoices {

class TF_Notas_Destinadas_Mde : public shell::forms::TFilter5 {
public:
    explicit TF_Notas_Destinadas_Mde(ui::Component* owner);
    ~TF_Notas_Destinadas_Mde() override;

    void FormCreate(ui::Component* sender);

    ui::Label *lbChaves, *lbDataEvento, *lbEvento, *lbJustificativa, *lbFuso;
    ui::Memo* Memo1;
    ui::DateEdit* cxDataEvento;
    ui::ComboBox* ComboBox1;
    ui::Memo* Memo2;
    ui::Edit* edFuso;
};

extern TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde;

}  // namespace invoices
