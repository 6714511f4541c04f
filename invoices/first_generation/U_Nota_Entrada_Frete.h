#pragma once
// The record form of one invoice whose freight the first-generation header's freight invoice pays
// (tab "Rateio de Frete"). A number that matches no invoice of that supplier and company is refused.
#include "invoices/header/U_Nota_Entrada_Frete_Novo.h"

namespace invoices {

class TF_Nota_Entrada_Frete : public TF_RateioFrete {
public:
    // owner: the header, whose DS_Frete_Nota the controls are bound to.
    explicit TF_Nota_Entrada_Frete(ui::Component* owner);
};

}  // namespace invoices
