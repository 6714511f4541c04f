// The group's continuous form (160 x 88).
#include "prints/Continua.h"
#include "prints/LayoutsQuelmar.h"

namespace prints {

void imprime_nota_entrada_quelmar_continuo(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    // ImprimeContinuo does the printing for the Sarnel and Vessim forms too; Vessim's call differs
    // from this one by name alone.
    ImprimeContinuo({"imprime_nota_entrada_quelmar_continuo", "/*PRG #7955*/", 130, 11, 10}, Owner, Impressora,
                    SequencialNota);
}

}  // namespace prints
