#pragma once
// TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe, "Detalhes da Distribuição Financeira": the
// cost-line dialog (DialogoLinhaCusto) over the first-generation item form. The item form creates the
// one instance and hands it its Q_Objeto_Custo_Empenho through NovoRegistro, AlteraRegistro and
// ExcluiRegistro.
#include "invoices/items/DialogoLinhaCusto.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item;

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe : public DialogoLinhaCusto {
public:
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe(ui::Component* owner, TF_Nota_Entrada_Detalhe_Item& item);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe() override;
};

extern TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe;

}  // namespace invoices
