#pragma once
// A screen names each field by the label that points at it (the label's FocusControl), as the console
// and the page show it. The screens place a label just before the field it names, in the same panel;
// `ligaRotulos` links each such label to that field, and `rotulo` places a label for a field that had
// none on the form.
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

// A label with `caption` for `campo`, in the field's own panel.
inline ui::Label* rotulo(ui::Component* owner, const std::string& nome, ui::Control* campo, const std::string& caption) {
    auto* l = ui::make<ui::Label>(owner, nome, campo->Parent());
    l->SetCaption(caption);
    l->FocusControl = campo;
    return l;
}

// Whether some label inside `raiz` names `campo`.
inline bool temRotulo(const ui::Control* raiz, const ui::Control* campo) {
    for (const ui::Control* c : raiz->Controls()) {
        if (auto* l = dynamic_cast<const ui::Label*>(c); l && l->FocusControl == campo) return true;
        if (temRotulo(c, campo)) return true;
    }
    return false;
}

namespace detalhe {

// The fields some label inside `raiz` names; one walk of the form, where asking temRotulo for each
// field walks it once a field.
using Nomeados = std::unordered_set<const ui::Control*>;

inline void nomeados(const ui::Control* raiz, Nomeados& n) {
    for (const ui::Control* c : raiz->Controls()) {
        if (auto* l = dynamic_cast<const ui::Label*>(c); l && l->FocusControl) n.insert(l->FocusControl);
        nomeados(c, n);
    }
}

inline void ligaNoPainel(ui::Control* painel, Nomeados& nomeado) {
    ui::Label* pendente = nullptr;
    for (ui::Control* c : painel->Controls()) {
        if (auto* l = dynamic_cast<ui::Label*>(c)) {
            // A data-bound text shows its row's value, which names no field: what it shows when the
            // screen is built depends on the row the data set stands on.
            pendente = l->FocusControl || l->Caption().empty() || dynamic_cast<ui::DBText*>(l) ? nullptr : l;
            continue;
        }
        if (pendente && c->Editable() && !nomeado.count(c)) {
            pendente->FocusControl = c;
            nomeado.insert(c);
            pendente = nullptr;
        }
        ligaNoPainel(c, nomeado);
    }
}

}  // namespace detalhe

// Links every label of `form` that points at nothing to the first field after it in its panel that
// no label names yet.
inline void ligaRotulos(ui::Control& form) {
    detalhe::Nomeados nomeado;
    detalhe::nomeados(&form, nomeado);
    detalhe::ligaNoPainel(&form, nomeado);
}

// Gives each field of `campos` that no label of `form` names a label of its own with the caption beside
// it (a field the form does not build is passed over).
inline void rotulaCampos(ui::Control& form, std::initializer_list<std::pair<ui::Control*, const char*>> campos) {
    detalhe::Nomeados nomeado;
    detalhe::nomeados(&form, nomeado);
    for (auto [campo, caption] : campos)
        if (campo && nomeado.insert(campo).second) rotulo(&form, "lbl" + campo->Name(), campo, caption);
}

}  // namespace shell::forms
