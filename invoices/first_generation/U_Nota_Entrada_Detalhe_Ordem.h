#pragma once
// "Detalhes Ordem Compra" of the first-generation header: one delivered purchase order of the
// invoice, picked by its document number; when the system is set up for it the invoice's items are
// generated from the order's pending items and the order totals come into the invoice header.
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Ordem : public TF_DialogoOrdemCompra {
public:
    TF_Nota_Entrada_Detalhe_Ordem(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho);
    // The invoice's products, services, IPI, discount and expenses taken from its delivered orders.
    void atualizaDados();

    ui::Label *Edit1, *Edit2, *Edit4;

private:
    TF_Nota_Entrada_Detalhe& cab_;
};

}  // namespace invoices
