// The Vessim continuous form (165 x 88, outside the print manager), with the number again on the last page.
#include "prints/Continua.h"
#include "prints/LayoutsQuelmar.h"

namespace prints {

void imprime_nota_entrada_quelmar_vessim(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeContinuo({"imprime_nota_entrada_quelmar_vessim", "/*PRG #7955*/", 130, 11, 10}, Owner, Impressora,
                    SequencialNota);
}

}  // namespace prints
