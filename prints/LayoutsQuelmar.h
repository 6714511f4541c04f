#pragma once
// The Quelmar group's layouts: its single-page form, the plant forms of companies 4 (Palvit) and 5
// (Ormeda), and its three continuous forms. Each takes the print export's three arguments; a note of
// company 4 or 5 sent to the group's other layouts comes out on its plant's form.
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

void imprime_nota_entrada_quelmar(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_quelmar_palvit(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_quelmar_ormeda(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_quelmar_continuo(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_quelmar_sarnel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_quelmar_vessim(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace prints
