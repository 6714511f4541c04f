// The Palvit plant's form (company 4): five instalments, and the items listed again at the foot.
#include "prints/LayoutsQuelmar.h"
#include "prints/PlantaQuelmar.h"

namespace prints {

void imprime_nota_entrada_quelmar_palvit(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    static const PosicaoParcela parcelas[] = {{17, LadoParcela::Esquerda}, {17, LadoParcela::Direita},
                                              {18, LadoParcela::Esquerda}, {18, LadoParcela::Direita},
                                              {19, LadoParcela::Direita}};
    ImprimePlanta({"imprime_nota_entrada_quelmar_palvit", "/*PRG#7783*/", 21, parcelas, true}, Owner, Impressora,
                  SequencialNota);
}

}  // namespace prints
