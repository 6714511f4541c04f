#pragma once
// TF_Nota_Entrada_Detalhe_Item_Despesa_Novo, "Distribuição Financiera de Despesa": the trip-expense
// import (ListaDespesaViagem) for the second-generation item form.
#include "invoices/items/ListaDespesaViagem.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo;

class TF_Nota_Entrada_Detalhe_Item_Despesa_Novo : public ListaDespesaViagem {
public:
    TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item);
    ~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() override;
};

extern TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* F_Nota_Entrada_Detalhe_Item_Despesa_Novo;

}  // namespace invoices
