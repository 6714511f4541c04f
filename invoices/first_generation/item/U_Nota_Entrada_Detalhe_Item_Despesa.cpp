/*
 * Opens and closes the trip-expense import for one item, giving the base a callback that fetches
 * the item's current data set when called and keeping a global pointer to the instance built last.
 */
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Despesa.h"

#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Item_Despesa* F_Nota_Entrada_Detalhe_Item_Despesa = nullptr;

TF_Nota_Entrada_Detalhe_Item_Despesa::TF_Nota_Entrada_Detalhe_Item_Despesa(ui::Component* owner,
                                                                           TF_Nota_Entrada_Detalhe_Item& item)
    : ListaDespesaViagem(owner, "TF_Nota_Entrada_Detalhe_Item_Despesa",
                         [&item]() -> data::DataSet& { return item.ItemCorrente(); }) {
    SetName("F_Nota_Entrada_Detalhe_Item_Despesa");
    F_Nota_Entrada_Detalhe_Item_Despesa = this;
}

TF_Nota_Entrada_Detalhe_Item_Despesa::~TF_Nota_Entrada_Detalhe_Item_Despesa() {
    // A newer instance may already own the pointer, so it is cleared only by its current holder.
    if (F_Nota_Entrada_Detalhe_Item_Despesa == this) F_Nota_Entrada_Detalhe_Item_Despesa = nullptr;
}

}  // namespace invoices
