#pragma once
// "Detalhes Divergências" of the first-generation header: the divergences a closing found, mandatory
// ones in red.
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "shell/forms/C_Form.h"

namespace invoices {

class TF_Consulta_Divergencia_Detalhe : public shell::forms::TF_Single_Form {
public:
    explicit TF_Consulta_Divergencia_Detalhe(ui::Component* owner);
    void FormShow(ui::Component* Sender);
    void grdDivergenciasDBTableView1CustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    data::Query Q_Compra{"Q_Compra"};
    data::DataSource DS_Compra{"DS_Compra"};
    ui::DBGrid* grdDivergencias;
};

}  // namespace invoices
