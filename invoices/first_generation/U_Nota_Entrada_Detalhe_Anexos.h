#pragma once
// The first-generation header's attachment dialog ("Detalhes Anexos") and equipment-history dialog
// ("Detalhes Histórico do Equipamento"): each edits one row of the header's dataset and is created and
// freed with the header.
#include <string>

#include "payables/DialogoAnexo.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Anexos : public payables::TF_DialogoAnexo {
public:
    TF_Nota_Entrada_Detalhe_Anexos(ui::Component* owner, TF_Nota_Entrada_Detalhe& cab);
};

class TF_Nota_Entrada_Detalhe_Historico_Equipamento : public shell::forms::TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Historico_Equipamento(ui::Component* owner, TF_Nota_Entrada_Detalhe& cab);
    void b_equipamentoClick(ui::Component* Sender);
    void DBEdit4Exit(ui::Component* Sender);
    void DBEdit4KeyDown(ui::Component* Sender, int& Key, unsigned Shift);

    ui::DBEdit* DBEdit4;
    ui::SpeedButton* b_equipamento;
    ui::DBText* DBText5;
    ui::DBMemo* DBMemo1;

private:
    TF_Nota_Entrada_Detalhe& cab_;
};

}  // namespace invoices
