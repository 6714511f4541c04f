#pragma once
// What closing a first-generation item form of an asset-controlled category asks before the rest: the
// units by cost object must add up to the purchase quantity; the scripted user goes on. And a new asset
// item typed and saved as a clerk does it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DigitacaoAbas.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/LocalizacaoBem.h"
#include "platform/db/Session.h"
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

// "Adiciona" on the header's items tab: the clerk types a new item of two units at 10 of the material
// in the stock room of the same code, its asset's description "TORNO" and initial code (none when
// empty: the clerk leaves the edit alone), and presses "Grava". The saved item's key, 0 when the form stayed open (then left without saving).
inline double gravaNovoItemDeBens(ui::ScriptedAgent& agente, invoices::TF_Nota_Entrada_Detalhe& f, int material,
                                  const std::string& codigoBem) {
    data::Query& q = f.Q_Item_Entrada;
    const std::string codigo = std::to_string(material);
    std::set<double> antes;
    const db::Value nota = db::Value(f.RegistroNota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    for (const auto& linha : q.Session()
                                 .query("SELECT SEQUENCIAL_ITEM_ENTRADA FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                        {{"N", nota}})
                                 .rows)
        antes.insert(linha[0].asDouble());
    bool gravou = false;
    agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
        auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item&>(form);
        EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit1", codigo));
        EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit11", codigo));
        EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit13", "2"));
        EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit3", "10"));
        EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit21", "TORNO"));
        if (!codigoBem.empty()) {
            EXPECT_TRUE(teste_digitacao::escreve(it, "DBEdit34", codigoBem));
        }
        esperaSomaLocalizacao(agente, it, q);
        ui::user::press(it, "B_Grava");
        gravou = it.ModalResult() != ui::mrNone;
        if (gravou) return;
        ADD_FAILURE() << "the new item was not saved";
        agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                             ui::mrNo);
        ui::user::press(it, "B_Sair");
    });
    ui::user::tab(f, "TabSheetItens");
    ui::user::press(f, "b_add_item");
    if (!gravou) return 0;
    for (const auto& linha : q.Session()
                                 .query("SELECT SEQUENCIAL_ITEM_ENTRADA FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                        {{"N", nota}})
                                 .rows)
        if (!antes.count(linha[0].asDouble())) return linha[0].asDouble();
    ADD_FAILURE() << "no new item stored";
    return 0;
}

}  // namespace invoices_teste
