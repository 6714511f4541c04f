#pragma once
// The box that names the entry-tax rules not found for the product being entered, with what the
// look-up used. The caller creates it into F_MsgRegraNaoLocalizada, calls ChamaTela and disposes of it.
#include "platform/data/DataSource.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace invoices {

class TF_MsgRegraNaoLocalizada : public ui::Form {
public:
    // The invoice fields come from `nota`, the item fields from `item`.
    TF_MsgRegraNaoLocalizada(ui::Component* owner, data::DataSource* nota, data::DataSource* item);

    void ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);

    ui::Panel *PanelTopo, *PanelBotoes;
    ui::Label* LabelMensagem;
    ui::GroupBox *GroupBoxItem, *GroupBoxICMS, *GroupBoxIPI, *GroupBoxPISCOFINS;
    ui::DBDateEdit* DataEntrada;
    ui::DBEdit *Categoria, *NomeCategoria, *Material, *NomeMaterial;
    ui::DBEdit *IcmsUfOrigem, *IcmsUfDestino, *IcmsNcm, *IpiFornecedor, *IpiRazaoSocial, *IpiNcm, *PisNcm,
        *PisFornecedor;
    ui::Edit *IcmsNatureza, *IcmsEnquadramento, *PisEnquadramento;
    ui::Button* cxButton1;
};

extern TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada;

}  // namespace invoices
