#pragma once
// What a clerk does on a form of many tab pages: to reach a field he first clicks the tabs it lies on,
// outermost first, then types into it, clicks it or just passes through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Digitacao.h"
#include "platform/data/Query.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

namespace teste_digitacao {

// Clicks the tabs that lead to the control, those already in front left alone; a hidden tab fails the
// step, as no person can click it.
inline void vaiPara(ui::Form& tela, const std::string& controle) {
    auto* c = dynamic_cast<ui::Control*>(ui::user::find(tela, controle));
    if (!c) throw ui::AgentFailure("não há controle '" + controle + "' na tela " + tela.ClassName());
    std::vector<ui::TabSheet*> abas;
    for (ui::Control* p = c->Parent(); p && p != &tela; p = p->Parent())
        if (auto* t = dynamic_cast<ui::TabSheet*>(p)) abas.push_back(t);
    for (auto a = abas.rbegin(); a != abas.rend(); ++a)
        if ((*a)->PageControl_() && (*a)->PageControl_()->ActivePage() != *a) ui::user::tab(tela, (*a)->Name());
}

// The clerk opens the header's items tab and picks the stored item's row in its grid.
inline void escolheItem(ui::Form& cabecalho, data::Query& itens, double sequencial) {
    ui::user::tab(cabecalho, "TabSheetItens");
    int linha = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        ++linha;
        if (itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == sequencial) break;
    }
    ASSERT_FALSE(itens.Eof());
    ui::user::pick(cabecalho, "DBGrid3", linha);
    ASSERT_DOUBLE_EQ(itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), sequencial);
}

// Goes to the control's tab, types the text and leaves it; false when its exit refused and kept the
// focus there.
inline bool escreve(ui::Form& tela, const std::string& controle, const std::string& texto) {
    vaiPara(tela, controle);
    return digita(tela, controle, texto);
}

// Goes to the control's tab and clicks it (a button, a box, a radio button).
inline void clica(ui::Form& tela, const std::string& controle) {
    vaiPara(tela, controle);
    ui::user::press(tela, controle);
}

// Goes into the control and out again without typing: its enter and its exit run.
inline bool passa(ui::Form& tela, const std::string& controle) {
    vaiPara(tela, controle);
    auto* c = dynamic_cast<ui::Control*>(ui::user::find(tela, controle));
    if (!c || !ui::user::reachable(c)) throw ui::AgentFailure("o controle '" + controle + "' está desabilitado ou invisível");
    ui::application().Dispatch(c, [c] {
        if (!c->Focused()) c->SetFocus();
    });
    return sai(tela);
}

// Goes to the control's tab and into the control without typing, as a click into it does: its enter
// runs and the focus stays there; false when the focus did not land in it.
inline bool entra(ui::Form& tela, const std::string& controle) {
    vaiPara(tela, controle);
    auto* c = dynamic_cast<ui::Control*>(ui::user::find(tela, controle));
    if (!c || !ui::user::reachable(c)) throw ui::AgentFailure("o controle '" + controle + "' está desabilitado ou invisível");
    ui::application().Dispatch(c, [c] {
        if (!c->Focused()) c->SetFocus();
    });
    return c->Focused();
}

}  // namespace teste_digitacao
