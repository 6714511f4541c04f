#pragma once
// The read-only view of the three entry-tax rules chosen for an item, side by side. The item form and
// the supplier-XML mapping forms create the one instance into F_Nota_Entrada_Detalhe_Item_RegrasImposto
// and open it with the rule ids they hold.
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item_RegrasImposto : public ui::Form {
public:
    explicit TF_Nota_Entrada_Detalhe_Item_RegrasImposto(ui::Component* owner);

    // Stores the ids, shows the window modally, closes it when the modal loop ends.
    void ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS);
    void FormShow();
    // Each group box gets a third of the width less the margins.
    void FormResize();

    double vID_ParametroICMS = 0, vID_ParametroIPI = 0, vID_ParametroPISCOFINS = 0;
    data::Query Q_ICMS{"Q_ICMS"}, Q_IPI{"Q_IPI"}, Q_PISCOFINS{"Q_PISCOFINS"};
    data::DataSource DS_ICMS{"DS_ICMS"}, DS_IPI{"DS_IPI"}, DS_PISCOFINS{"DS_PISCOFINS"};
    ui::GroupBox *GroupBoxICMS, *GroupBoxIPI, *GroupBoxPISCOFINS;
    ui::DBGrid *GridICMS, *GridIPI, *GridPISCOFINS;
    ui::SpeedButton* B_Sair;
};

extern TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto;

}  // namespace invoices
