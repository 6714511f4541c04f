// One export per customer layout: the layout of the same name without "ex_", arguments unchanged.
#include "module/Exports.h"
#include "module/LayoutsImpressao.h"

#include <iterator>
#include <string>

#include "shell/Rotinas.h"

// The name serves twice: imprime_nota_entrada_selvara defines ex_imprime_nota_entrada_selvara,
// which runs the layout registered as "imprime_nota_entrada_selvara". C linkage comes from the
// declaration in Exports.h; a name missing there would be compiled with C++ linkage, and a host
// binding by name would not find it.
#define ZV_PRINT_EXPORT_BODY(name) \
  void ex_##name(ui::Component* Owner, print::DotMatrixPrinter* Impressora, double SequencialNota) { \
    module::ImprimeLayout(#name, Owner, Impressora, SequencialNota); \
  }

ZV_PRINT_EXPORT_BODY(ImpressaoNotaEntradaCaldrisa)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_fenvara)
ZV_PRINT_EXPORT_BODY(ImpressaoNotaEntradaLomeiraTesquel)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_dunavel)
ZV_PRINT_EXPORT_BODY(ImprimeNotaEntradaDunavelNovo)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar_continuo)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar_palvit)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar_sarnel)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar_ormeda)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_quelmar_vessim)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_nortavalCP)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_selvara)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_pradomar)
ZV_PRINT_EXPORT_BODY(ImprimeNotaEntradaVellun)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_ostrenga)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_tiravel)
ZV_PRINT_EXPORT_BODY(imprime_nota_entrada_bremonte)

namespace module {

namespace {

// Pairs an export's full name, "ex_" included, with its function.
struct Exportacao {
    const char* nome;
    ExportacaoImpressao exporta;
};

#define ZV_PRINT_EXPORT_ENTRY(name) {"ex_" #name, ex_##name},
// Must list the same names as the bodies above. An export left out here can still be called by its
// symbol, but ExportacaoDeImpressao answers nullptr for it.
const Exportacao kExportacoes[] = {
    ZV_PRINT_EXPORT_ENTRY(ImpressaoNotaEntradaCaldrisa)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_fenvara)
    ZV_PRINT_EXPORT_ENTRY(ImpressaoNotaEntradaLomeiraTesquel)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_dunavel)
    ZV_PRINT_EXPORT_ENTRY(ImprimeNotaEntradaDunavelNovo)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar_continuo)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar_palvit)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar_sarnel)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar_ormeda)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_quelmar_vessim)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_nortavalCP)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_selvara)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_pradomar)
    ZV_PRINT_EXPORT_ENTRY(ImprimeNotaEntradaVellun)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_ostrenga)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_tiravel)
    ZV_PRINT_EXPORT_ENTRY(imprime_nota_entrada_bremonte)
};
#undef ZV_PRINT_EXPORT_ENTRY

}  // namespace

// Looks the name up in the fixed table, not among the library's symbols. The match is exact, in
// case and prefix: " ex_imprime_nota_entrada_selvara " is found once trimmed, while
// "imprime_nota_entrada_selvara" gives nullptr. Callers must test the result before calling it.
ExportacaoImpressao ExportacaoDeImpressao(const std::string& nome) {
    const std::string aparado = shell::TrimTexto(nome);
    if (aparado.empty()) return nullptr;
    for (const Exportacao& e : kExportacoes)
        if (aparado == e.nome) return e.exporta;
    return nullptr;
}

}  // namespace module
