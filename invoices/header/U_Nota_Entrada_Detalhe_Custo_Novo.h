#pragma once
// TF_Nota_Entrada_Detalhe_Custo_Novo, the current header's "Detalhes Distribuição Financeira"
// (LinhaCustoNota on the header's distribution).
#include "invoices/rules/LinhaCustoNota.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Custo_Novo : public LinhaCustoNota {
public:
    TF_Nota_Entrada_Detalhe_Custo_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Novo& cabecalho);
};

}  // namespace invoices
