#pragma once
// What closing a first-generation item form of an asset-controlled category asks before the rest: the
// units by cost object must add up to the purchase quantity; the scripted user goes on.
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/LocalizacaoBem.h"
#include "platform/ui/ScriptedAgent.h"

namespace invoices_teste {

inline void esperaSomaLocalizacao(ui::ScriptedAgent& agente, invoices::TF_Nota_Entrada_Detalhe_Item& it,
                                  data::DataSet& item) {
    if (!it.TabSheet1->TabVisible || !it.TabSheet9->TabVisible) return;
    const data::Field& qtd = item.FieldByName("QUANTIDADE_CONVERSAO");
    if (qtd.IsNull() || invoices::localizacao::SomaQuantidades(it.Q_Localizacao_Bem) == qtd.AsFloat()) return;
    agente.expectMessage(ui::mtConfirmation,
                         "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual "
                         "a quantidade Compra do Item da Nota! Deseja continuar?",
                         {ui::mrYes, ui::mrNo}, ui::mrYes);
}

}  // namespace invoices_teste
