// The number a Dunavel note takes at its first print, walked through every failure point: the
// counter, the note, its ledger rows and the list row get the number together or not at all, and the
// printed note carries the number stored.
#include <stdexcept>

#include "Caminhos.h"
#include "prints/LayoutsNumeracao.h"
#include "tests/prints/CenarioNumeracao.h"
#include "tests/prints/ListaDoModulo.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

// The company's counter at 41: the note takes 42. The clerk prints it from the module's list ("Imprime
// Nota", OK on the options); when OK is refused (the options' own save of the row failed) he cancels the
// options and presses again. The options' save runs before the numbering, so the walk's points are
// both saves'.
WalkReport numeraDunavel(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        prints_teste::Cenario c;
        const double chave = prints_teste::NotaCompleta(c, prints_teste::Nota{});
        prints_teste::PreparaNumeracao(c, chave, 41);
        prints_teste::ListaDoModulo lista(c, "ex_imprime_nota_entrada_dunavel");
        lista.localiza(4567, chave);
        const print::TRDprint& rd = lista.f->RDprint;
        Usuario usuario;
        bool confirmou = false;
        usuario.tela = [&confirmou](ui::Form& f) {
            if (f.ClassName() != "TF_Nota_Entrada_Impressao") throw std::runtime_error("unexpected form " + f.ClassName());
            ui::user::press(f, confirmou ? "B_Cancela" : "B_OK");
            confirmou = true;
        };
        Attempt a;
        a.session = &c.s();
        a.save = [&] {
            confirmou = false;
            ui::user::press(*lista.f, "b_imprime_nota");
        };
        a.saved = [&] { return rd.TrabalhosFechados() > 0; };
        a.screen = [&]() -> std::string {
            faults::Pause quiet;
            if (lista.q().FieldByName("NOTA_ENTRADA").AsFloat() != prints_teste::NumeroDaNota(c, chave))
                return "the list row shows a number not stored";
            return lista.q().UpdatesPending() ? "the list row keeps updates of a failed numbering" : "";
        };
        // The number is committed before the note prints, by design: a print that failed after it
        // leaves the note numbered whole, and printing again prints the stored number.
        a.consistent = [&]() -> std::string {
            faults::Pause quiet;
            if (c.s().inTransaction()) return "a transaction still open";
            const double numero = prints_teste::NumeroDaNota(c, chave);
            if (numero == 4567)
                return prints_teste::Contador(c) == 41 && c.usoInterno(chave).empty() && prints_teste::LinhasRazao(c, 7) == 3
                           ? ""
                           : "a number drawn without its note";
            if (numero != 42) return "the note numbered " + std::to_string(numero);
            if (prints_teste::Contador(c) != 42 || c.usoInterno(chave) != "I" || prints_teste::LinhasRazao(c, 42) != 2)
                return "the note numbered without its counter, its mark or its ledger rows";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            if (c.celula(3, 130, 8) != "42") return "the number on the printed note";
            if (prints_teste::NumeroDaNota(c, chave) != 42 || prints_teste::Contador(c) != 42) return "the note's number and the counter";
            if (c.usoInterno(chave) != "I") return "the note's mark of internal use";
            if (prints_teste::LinhasRazao(c, 42) != 2) return "the number on its items' ledger rows";
            if (lista.q().FieldByName("NOTA_ENTRADA").AsFloat() != 42) return "the number on the list row";
            return c.s().inTransaction() ? "the end of its transaction" : "";
        };
        body(a);
    });
}

}  // namespace saves_teste
