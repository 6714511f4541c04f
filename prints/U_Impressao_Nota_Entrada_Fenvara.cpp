// The Fenvara form (166 x 88, 12 cpi, preview on): products and services in two boxes of one page,
// both carried over to the next page; the services total and the ISS in their own boxes.
#include "prints/DuasCaixas.h"
#include "prints/LayoutsClientes.h"

namespace prints {

void imprime_nota_entrada_fenvara(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeDuasCaixas({"imprime_nota_entrada_fenvara", "/*PRG #8153*/"}, Owner, Impressora, SequencialNota);
}

}  // namespace prints
