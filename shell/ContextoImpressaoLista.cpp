/*
 * Cross-casts an Owner to the list context, giving nullptr for any other component.
 */
#include "shell/ContextoImpressaoLista.h"

namespace shell {

ContextoImpressaoLista* ContextoDaLista(ui::Component* Owner) {
    return Owner ? dynamic_cast<ContextoImpressaoLista*>(Owner) : nullptr;
}

}  // namespace shell
