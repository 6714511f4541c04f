/*
 * Holds the table that ties each layout's name to its routine, and the hand-over of a note to
 * another layout by company. The same table serves the registration of the layouts, which walks it
 * whole, and the hand-over, which looks up one name in it. A hand-over runs the target with the
 * caller's own arguments and reports back, so that the caller can stop before printing the note
 * itself.
 */
#include "prints/Rotinas.h"

#include <stdexcept>
#include <string>

#include "prints/LayoutsClientes.h"
#include "prints/LayoutsNumeracao.h"
#include "prints/LayoutsQuelmar.h"

namespace prints {

namespace {

// A name that a hand-over setting uses must stand here letter for letter, or the hand-over throws.
const LayoutConstruido kConstruidos[] = {
    {"imprime_nota_entrada_quelmar", imprime_nota_entrada_quelmar},
    {"imprime_nota_entrada_quelmar_continuo", imprime_nota_entrada_quelmar_continuo},
    {"imprime_nota_entrada_quelmar_palvit", imprime_nota_entrada_quelmar_palvit},
    {"imprime_nota_entrada_quelmar_sarnel", imprime_nota_entrada_quelmar_sarnel},
    {"imprime_nota_entrada_quelmar_ormeda", imprime_nota_entrada_quelmar_ormeda},
    {"imprime_nota_entrada_quelmar_vessim", imprime_nota_entrada_quelmar_vessim},
    // The Caldrisa and Fenvara groups; the Telvar layout is reached by company hand-over only.
    {"ImpressaoNotaEntradaCaldrisa", ImpressaoNotaEntradaCaldrisa},
    {"imprime_nota_entrada_nortavalCP", imprime_nota_entrada_nortavalCP},
    {"imprime_nota_entrada_pradomar", imprime_nota_entrada_pradomar},
    {"imprime_nota_entrada_tiravel", imprime_nota_entrada_tiravel},
    {"ImprimeNotaEntradaVellun", ImprimeNotaEntradaVellun},
    {"imprime_nota_entrada_fenvara", imprime_nota_entrada_fenvara},
    {"ImpressaoNotaEntradaLomeiraTesquel", ImpressaoNotaEntradaLomeiraTesquel},
    {"imprime_nota_entrada_telvar", imprime_nota_entrada_telvar},
    {"imprime_nota_entrada_selvara", imprime_nota_entrada_selvara},
    {"imprime_nota_entrada_ostrenga", imprime_nota_entrada_ostrenga},
    // The forms that number the note at its first print.
    {"imprime_nota_entrada_dunavel", imprime_nota_entrada_dunavel},
    {"ImprimeNotaEntradaDunavelNovo", ImprimeNotaEntradaDunavelNovo},
    {"imprime_nota_entrada_bremonte", imprime_nota_entrada_bremonte},
};

}  // namespace

// The span views the static table, so it stays valid while the module is loaded.
std::span<const LayoutConstruido> LayoutsConstruidos() { return kConstruidos; }

RotinaLayout RotinaDe(std::string_view rotina) {
    for (const LayoutConstruido& l : kConstruidos)
        if (rotina == l.rotina) return l.imprime;
    // Null tells the caller that this build lacks the layout; it must be tested before the call.
    return nullptr;
}

bool DesviaPorEmpresa(const LayoutFamilia& layout, int CodigoEmpresa, ui::Component* Owner,
                      print::TRDprint* Impressora, double SequencialNota) {
    // The setting is a list of company:routine pairs split by commas. In "3:a,7:b" the first pair
    // ends at index 3 and the second starts at 4. An empty setting skips the loop and returns
    // false.
    const std::string desvio = layout.desvio;
    std::size_t inicio = 0;
    while (inicio < desvio.size()) {
        std::size_t fim = desvio.find(',', inicio);
        if (fim == std::string::npos) fim = desvio.size();
        const std::string par = desvio.substr(inicio, fim - inicio);
        const std::size_t dois = par.find(':');
        // The first pair with the company's code wins; later pairs are not read.
        if (std::stoi(par.substr(0, dois)) == CodigoEmpresa) {
            const std::string alvo = par.substr(dois + 1);
            RotinaLayout imprime = RotinaDe(alvo);
            // A missing target stops the print with a message instead of falling back to the
            // caller's own form.
            if (!imprime)
                throw std::runtime_error("O layout de impressão " + alvo + " não está disponível nesta versão do módulo.");
            imprime(Owner, Impressora, SequencialNota);
            return true;
        }
        inicio = fim + 1;
    }
    return false;
}

}  // namespace prints
