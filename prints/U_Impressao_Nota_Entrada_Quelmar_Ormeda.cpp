// The Ormeda plant's form (company 5): four instalments, the supplier's district.
#include "prints/LayoutsQuelmar.h"
#include "prints/PlantaQuelmar.h"

namespace prints {

void imprime_nota_entrada_quelmar_ormeda(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    static const PosicaoParcela parcelas[] = {{17, LadoParcela::Esquerda}, {17, LadoParcela::Direita},
                                              {18, LadoParcela::Esquerda}, {18, LadoParcela::Direita}};
    ImprimePlanta({"imprime_nota_entrada_quelmar_ormeda", "/*PRG#7921*/", 20, parcelas, false}, Owner, Impressora,
                  SequencialNota);
}

}  // namespace prints
