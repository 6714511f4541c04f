// The Sarnel continuous form (165 x 88), 24 rows a page.
#include "prints/Continua.h"
#include "prints/LayoutsQuelmar.h"

namespace prints {

void imprime_nota_entrada_quelmar_sarnel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeContinuo({"imprime_nota_entrada_quelmar_sarnel", "/*PRG #7955*/", 130, 10, 10}, Owner, Impressora,
                    SequencialNota);
}

}  // namespace prints
