#include "prints/RegistroArea.h"

#include "prints/Familia.h"
#include "prints/Rotinas.h"
#include "shell/RegistroLayouts.h"

namespace prints {

void RegistraArea() {
    for (const LayoutConstruido& l : LayoutsConstruidos()) {
        // A layout without an export (Telvar) is reached by the hand-over of another layout only.
        const LayoutFamilia* familia = LayoutDaFamilia(l.rotina);
        if (familia && !*familia->exporta) continue;
        RotinaLayout imprime = l.imprime;
        // A lambda, not the function's address: std::function keeps the typeinfo of what it holds.
        shell::RegistraLayout(l.rotina, [imprime](ui::Component* Owner, print::TRDprint* Impressora,
                                                  double SequencialNota) { imprime(Owner, Impressora, SequencialNota); });
    }
}

}  // namespace prints
