#pragma once
// The Enter key of the framework's forms (key preview on): outside a grid it moves the focus to the
// next control and is swallowed; in a database grid it moves the selected column and is kept.
#include "platform/ui/Form.h"

namespace shell::forms {

struct ModoEnter {
    bool memoRecebeEnter = true;   // a memo keeps its Enter (new line)
    bool ignoraErroFoco = false;   // errors while moving the focus are ignored
    bool exigeFoco = false;        // with no focused control nothing happens
    bool gradeAvancaColuna = true; // off: a grid is left like any other control
};

void NavegaEnter(ui::Form& form, char& key, ModoEnter modo = {});

}  // namespace shell::forms
