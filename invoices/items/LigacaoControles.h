#pragma once
// How the item forms and the tabs they share hook a step to a control: on entering it, on leaving it,
// or on F3 over it.
#include <functional>

#include "platform/ui/Control.h"

namespace invoices {

// Entering or leaving a control of either item form runs its step.
inline void AoEntrar(ui::Control* c, std::function<void()> passo) {
    c->OnEnter = [passo](ui::Component*) { passo(); };
}

inline void AoSair(ui::Control* c, std::function<void()> passo) {
    c->OnExit = [passo](ui::Component*) { passo(); };
}

// F3 on a control clicks its look-up button when that is enabled (with soComAcao, only when the button
// has a click handler).
inline void F3Clica(ui::Control* c, ui::Control* botao, bool soComAcao = false) {
    c->OnKeyDown = [botao, soComAcao](ui::Component*, int& key, unsigned) {
        if (key == 114 && botao->Enabled() && (!soComAcao || botao->OnClick)) botao->Click();
    };
}

}  // namespace invoices
