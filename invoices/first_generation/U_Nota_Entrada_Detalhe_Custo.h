#pragma once
// TF_Nota_Entrada_Detalhe_Custo, the first-generation header's "Detalhes Distribuição Financeira"
// (LinhaCustoNota on the header's distribution).
#include "invoices/rules/LinhaCustoNota.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Custo : public LinhaCustoNota {
public:
    TF_Nota_Entrada_Detalhe_Custo(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho);
};

}  // namespace invoices
