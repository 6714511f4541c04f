#pragma once
// TF_Nota_Entrada_Impressao ("Impressão"): before an invoice of a list is exported as NF-e text and
// printed on the customer's dot-matrix form, the user sets its customer, rural property and carrier,
// which OK saves into the invoice. The invoice is the current row of the list that opened the dialog
// (either generation), reached through its print context.
#include <string>

#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/ContextoImpressaoLista.h"
#include "shell/forms/C_Filter.h"

namespace edoc::invoiceprint {

class TF_Nota_Entrada_Impressao : public shell::forms::TFilter {
public:
    TF_Nota_Entrada_Impressao(ui::Component* owner, shell::ContextoImpressaoLista& lista);

    void FormShow(ui::Component* sender);
    void B_OKClick(ui::Component* sender);
    void B_CancelaClick(ui::Component* sender);
    void b_ClienteClick(ui::Component* sender);
    void b_propriedadeClick(ui::Component* sender);
    void b_transportadoraClick(ui::Component* sender);
    void DBEdit1Exit(ui::Component* sender);
    void Edit_PropriedadeExit(ui::Component* sender);
    void DBEdit2Exit(ui::Component* sender);

    ui::Panel *pnCliente, *pnPropriedade, *pnTransportadora;
    ui::Label *Label1, *Label2, *Label3;
    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_Cliente;
    ui::DBText* DBText1;
    ui::Edit* Edit_Propriedade;
    ui::SpeedButton* b_propriedade;
    ui::Label* Lb_Propriedade;
    ui::DBEdit* DBEdit2;
    ui::SpeedButton* b_transportadora;
    ui::Label* Lb_Transportadora;

private:
    shell::ContextoImpressaoLista& lista_;
    std::string calculoFaturamento_;
    data::Query& nota() { return lista_.QueryNotaEntrada(); }
    void EmEdicao();
};

}  // namespace edoc::invoiceprint
