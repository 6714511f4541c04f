/*
 * Runs the trip-expense import over the rows of an item form. The base class receives a callback
 * that asks the item form for its main table whenever it is called, so that form must outlive this
 * one. A global pointer names the latest instance, and the destructor clears it only while it
 * still points here.
 */
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* F_Nota_Entrada_Detalhe_Item_Despesa_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(ui::Component* owner,
                                                                                     TF_Nota_Entrada_Detalhe_Item_Novo& item)
    : ListaDespesaViagem(owner, "TF_Nota_Entrada_Detalhe_Item_Despesa_Novo",
                         [&item]() -> data::DataSet& { return *item.MainTable(); }) {
    SetName("F_Nota_Entrada_Detalhe_Item_Despesa_Novo");
    F_Nota_Entrada_Detalhe_Item_Despesa_Novo = this;
}

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() {
    if (F_Nota_Entrada_Detalhe_Item_Despesa_Novo == this) F_Nota_Entrada_Detalhe_Item_Despesa_Novo = nullptr;
}

}  // namespace invoices
