#pragma once
// The record form of one invoice whose freight the first-generation header's freight invoice pays
// (tab "Rateio de Frete"): the goods supplier and the invoice number, which the save resolves to the
// invoice's key. A number that matches no invoice of that supplier and company is refused.
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Frete : public shell::forms::TF_DetailGrid2 {
public:
    // owner: the header, whose DS_Frete_Nota the controls are bound to.
    explicit TF_Nota_Entrada_Frete(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void b_fornecedorClick(ui::Component* Sender);
    void b_NotaClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    // The invoice key of the typed number, for the row's supplier and the header's company.
    void ObtemSequencialNota();

    ui::DBEdit *DBEdit1, *DBEdit2;
    ui::DBText* DBText1;
    ui::SpeedButton *b_fornecedor, *b_Nota;
};

}  // namespace invoices
