#pragma once
// The item form as the clerk reaches it: the invoice opened in the real header with "Altera", the items
// tab, the stored item's row picked and "Modifica" (or "Adiciona" for a new one); the test's turn works
// the form, which is then left with "Sair" and No to the question whether to save.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioItensCabecalho.h"

namespace itens_no_cabecalho {

using Item = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using Turno = std::function<void(Item&, data::DataSet&)>;

namespace detalhe {

inline void abre(invoices_teste::CenarioItensReais& k, double nota, const char* botao, int linha, const Turno& turno) {
    bool aberto = false;
    k.altera(nota, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            aberto = true;
            turno(dynamic_cast<Item&>(d), f.Q_Item_Entrada());
            // An item only shown (of a closed invoice, its "Grava" disabled) or saved is left without the question.
            data::Query& i = f.Q_Item_Entrada();
            if (dynamic_cast<Item&>(d).B_Grava->Enabled() && (i.State() != data::DataSetState::Browse || i.UpdatesPending()))
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        if (linha > 0) ui::user::pick(f, "grdItens", linha);
        ui::user::press(f, botao);
    });
    EXPECT_TRUE(aberto) << botao;
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace detalhe

// "Modifica" on the grid's row (1 = the first; 0 leaves the grid alone, on its first row) of the invoice's
// items.
inline void modifica(invoices_teste::CenarioItensReais& k, const Turno& turno, int linha = 1, double nota = 1) {
    detalhe::abre(k, nota, "b_modifica_item", linha, turno);
}

// "Adiciona": the form on a new item of the invoice.
inline void adiciona(invoices_teste::CenarioItensReais& k, const Turno& turno, double nota = 1) {
    detalhe::abre(k, nota, "b_add_item", 0, turno);
}

// The automatic entry taxes on from a month before the demo invoices' entries.
inline void impostosAutomaticos(invoices_teste::CenarioItensReais& k) {
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                  {{"D", db::Value::dateTime(double(long(k.s().now())) - 60)}});
}

}  // namespace itens_no_cabecalho
