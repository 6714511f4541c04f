#pragma once
// The customer layouts of the Caldrisa and Fenvara groups: single-page forms (Caldrisa, NortavalCP,
// Pradomar, Tiravel, Vellun, Telvar, Selvara, Ostrenga), the continued Lomeira-Tesquel form and the
// Fenvara form with its product and service boxes. Each takes the print export's three arguments;
// Vellun and Selvara hand a note of company 3 to the Telvar layout, which has no export.
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

void ImpressaoNotaEntradaCaldrisa(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_nortavalCP(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_pradomar(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_tiravel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void ImprimeNotaEntradaVellun(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_fenvara(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void ImpressaoNotaEntradaLomeiraTesquel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_telvar(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_selvara(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void imprime_nota_entrada_ostrenga(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace prints
