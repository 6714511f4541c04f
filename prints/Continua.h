#pragma once
// The continued frame: the items over as many pages as they need, a full page closed with the
// carry-out line and asterisk fillers in its total and carrier boxes, the next opened with the page
// header and the carry-in line; the totals and carrier on the last page only. The last item always
// shares its page with every observation line.
#include <functional>

#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

struct PlanoContinuo {
    const char* rotina;   // budget and first line come from the family table
    const char* etiqueta;
    int larguraObservacao;
    int colunaObservacao;
    int colunaTransporte;
};

void ImprimeContinuo(const PlanoContinuo& plano, ui::Component* Owner, print::TRDprint* Impressora,
                     double SequencialNota);

// The same with what the form holds on its last page below the carrier, printed from the note.
using RodapeContinuo = std::function<void(print::TRDprint&, data::Query& nota)>;
void ImprimeContinuo(const PlanoContinuo& plano, ui::Component* Owner, print::TRDprint* Impressora,
                     double SequencialNota, const RodapeContinuo& rodape);

}  // namespace prints
