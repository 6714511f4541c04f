#pragma once
// The screens of this area build their controls in code, as their form files once did.
#include <string>

#include "platform/ui/Control.h"

namespace invoices {

template <class T>
T* cria(ui::Component* owner, const std::string& nome, ui::Control* pai, const std::string& caption = "") {
    T* c = ui::make<T>(owner, nome, pai);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

}  // namespace invoices
