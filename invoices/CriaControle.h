#pragma once
// The screens of this area build their controls in code, as their form files once did.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"

namespace invoices {

template <class T>
T* cria(ui::Component* owner, const std::string& nome, ui::Control* pai, const std::string& caption = "") {
    T* c = ui::make<T>(owner, nome, pai);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// A data-aware box on the column of `ds`; a read-only one is greyed and skipped by the tab key.
inline ui::DBEdit* campoDados(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                              const std::string& coluna, bool somenteLeitura = false) {
    auto* e = cria<ui::DBEdit>(owner, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    e->TabStop = !somenteLeitura;
    e->ReadOnly = somenteLeitura;
    e->Color_ = somenteLeitura ? ui::clMenu : ui::clWindow;
    return e;
}

}  // namespace invoices
