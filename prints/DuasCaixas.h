#pragma once
// The paging of a form with two item boxes on one page, products above and services below: products
// 10 a page, services in flushes of up to 13, both boxes carried over to the next page with their own
// running totals. The Fenvara layout prints through it.
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

struct PlanoDuasCaixas {
    const char* rotina;
    const char* etiqueta;
};

void ImprimeDuasCaixas(const PlanoDuasCaixas& plano, ui::Component* Owner, print::TRDprint* Impressora,
                       double SequencialNota);

}  // namespace prints
