#pragma once
// The two small dialogs of an invoice's divergences: the justification a release asks for, and the
// list of the divergences a closing found.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Filter.h"
#include "shell/forms/C_Form.h"

namespace invoices {

// "Informe uma Justificativa...": OK with an empty memo is refused and keeps the dialog open.
class TF_Consulta_Divergencia_Baixar : public shell::forms::TFilter {
public:
    explicit TF_Consulta_Divergencia_Baixar(ui::Component* owner);
    void B_OKClick(ui::Component* Sender);
    void B_CancelaClick(ui::Component* Sender);
    ui::Memo* Memo1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Cancela1;
};

extern TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar;

// Asks for a justification: true and the text on OK, false on Cancel.
bool PedeJustificativa(std::string& texto);

// "Detalhes Divergências": the invoice's pending divergences that no occurrence of the purchasing
// console covers.
class TF_Consulta_Divergencia_Detalhe_Novo : public shell::forms::TF_Single_Form {
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(ui::Component* owner);
    void FormShow(ui::Component* Sender);
    data::Query Q_Compra{"Q_Compra"};
    data::DataSource DS_Compra{"DS_Compra"};
    ui::DBGrid* DBGrid1;
};

}  // namespace invoices
