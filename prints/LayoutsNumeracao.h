#pragma once
// The layouts that number the note at its first print: the Dunavel form in its two versions and the
// Bremonte form.
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

void imprime_nota_entrada_dunavel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void ImprimeNotaEntradaDunavelNovo(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_bremonte(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace prints
