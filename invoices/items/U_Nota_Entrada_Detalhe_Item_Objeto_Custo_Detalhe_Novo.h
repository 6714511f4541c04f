#pragma once
// TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo, "Detalhes da Distribuição Financeira": the
// cost-line dialog (DialogoLinhaCusto) over the second-generation item form and its header.
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/items/DialogoLinhaCusto.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo;

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo : public DialogoLinhaCusto {
public:
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item,
                                                           CabecalhoItemEntrada& cabecalho);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() override;
};

extern TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

}  // namespace invoices
