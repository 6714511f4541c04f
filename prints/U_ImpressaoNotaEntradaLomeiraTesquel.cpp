// The Lomeira-Tesquel continuous form (165 x 88): 32 rows a page from line 24, the number on every page
// at line 83, and on the last page the supplier and the note's total beside it.
#include "platform/data/Query.h"
#include "prints/Continua.h"
#include "prints/Formatos.h"
#include "prints/LayoutsClientes.h"

namespace prints {

void ImpressaoNotaEntradaLomeiraTesquel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeContinuo({"ImpressaoNotaEntradaLomeiraTesquel", "/*PRG #7955*/", 130, 11, 10}, Owner, Impressora,
                    SequencialNota, [](print::TRDprint& impressora, data::Query& nota) {
                        impressora.Imp(83, 35,
                                       Copia("Cliente: " + nota.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString(), 1, 60));
                        impressora.Imp(83, 100, "Valor Total: " + Dinheiro(nota.FieldByName("VALOR_TOTAL").AsFloat()));
                    });
}

}  // namespace prints
