#pragma once
// What the first-generation header uses of its item form TF_Nota_Entrada_Detalhe_Item: the members of
// the item screen both generations share, plus the framework's delete of the current item. The item
// form is a record form on the header's own Q_Item_Entrada (its controls are bound to the header's
// DS_Item_Entrada). The item unit installs its factory; until then the header's item buttons refuse
// with the "not part of this version" text.
#include <functional>
#include <memory>

#include "invoices/rules/ItemEntradaFormulario.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class FormularioItemPrimeiraGeracao : public FormularioItemEntrada {
public:
    // The record framework's delete of the current item (asks "Deseja excluir registro?", deletes and
    // applies in one transaction).
    virtual void ExcluiRegistro(data::Query& MTable) = 0;
};

using FabricaItemPrimeiraGeracao =
    std::function<std::unique_ptr<FormularioItemPrimeiraGeracao>(TF_Nota_Entrada_Detalhe& cabecalho)>;
void InstalaFabricaItemPrimeiraGeracao(FabricaItemPrimeiraGeracao fabrica);
// nullptr while no item unit is installed.
std::unique_ptr<FormularioItemPrimeiraGeracao> CriaItemPrimeiraGeracao(TF_Nota_Entrada_Detalhe& cabecalho);

}  // namespace invoices
