#pragma once
// TF_Nota_Entrada_Detalhe_Item_Despesa, "Distribuição Financiera de Despesa": the trip-expense import
// (ListaDespesaViagem) for the first-generation item form, created per use by its "Despesa" button.
#include "invoices/items/ListaDespesaViagem.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item;

class TF_Nota_Entrada_Detalhe_Item_Despesa : public ListaDespesaViagem {
public:
    TF_Nota_Entrada_Detalhe_Item_Despesa(ui::Component* owner, TF_Nota_Entrada_Detalhe_Item& item);
    ~TF_Nota_Entrada_Detalhe_Item_Despesa() override;
};

extern TF_Nota_Entrada_Detalhe_Item_Despesa* F_Nota_Entrada_Detalhe_Item_Despesa;

}  // namespace invoices
