#pragma once
// What a clerk does with the keyboard on any of the invoice screens, shared by the header's and the item
// form's tests (both sets are compiled together, so one pair of routines serves both).
#include <string>

#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace teste_digitacao {

// Leaves the control with the focus without going into another, as a click on a plain spot would;
// true when the focus left it, false when its exit refused and kept the focus there.
inline bool sai(ui::Form& tela) {
    ui::Control* antes = tela.ActiveControl();
    ui::application().Dispatch(&tela, [&tela] { tela.SetActiveControl(nullptr); });
    return !antes || tela.ActiveControl() != antes;
}

// Types the text into the control (its enter runs) and leaves it (its exit runs); false when the exit
// refused and kept the focus there.
inline bool digita(ui::Form& tela, const std::string& controle, const std::string& texto) {
    ui::user::type(tela, controle, texto);
    return sai(tela);
}

}  // namespace teste_digitacao
