#pragma once
// "Detalhes Ordem Compra" of the first-generation header: one delivered purchase order of the
// invoice, picked by its document number; when the system is set up for it the invoice's items are
// generated from the order's pending items and the order totals come into the invoice header.
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;
struct DialogoOrdemCompra;

class TF_Nota_Entrada_Detalhe_Ordem : public shell::forms::TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Ordem(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho);
    void FormShow(ui::Component* Sender);
    void b_pesquisaClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    // The items of the current order row, when the configuration asks for them and the items tab shows.
    void GeraItemEntrada();
    // The invoice's products, services, IPI, discount and expenses taken from its delivered orders.
    void atualizaDados();

    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_pesquisa;
    ui::Label *Edit1, *Edit2, *Edit4;

private:
    void LimpaRotulos();
    bool GeracaoLigada() const;
    DialogoOrdemCompra Ordem();
    TF_Nota_Entrada_Detalhe& cab_;
};

}  // namespace invoices
