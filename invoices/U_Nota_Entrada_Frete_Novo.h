#pragma once
// The record form of one invoice a freight invoice pays for (tab "Rateio de Frete" of the header): the
// supplier and the number of the covered invoice, which the save turns into the invoice's key.
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Frete_Novo : public shell::forms::TF_DetailGrid2 {
public:
    explicit TF_Nota_Entrada_Frete_Novo(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void b_fornecedorClick(ui::Component* Sender);
    void b_NotaClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit1KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    // The covered invoice of the typed number, the row's supplier and the freight invoice's company.
    void ObtemSequencialNota();

    ui::DBEdit *DBEdit1, *DBEdit2;
    ui::DBText* DBText1;
    ui::SpeedButton *b_fornecedor, *b_Nota;
};

// The factory the header's sub-form registry uses (InstalaFabricaSubformulario).
ui::Form* CriaNotaEntradaFreteNovo();

}  // namespace invoices
