// One export per customer layout: the layout of the same name without "ex_", arguments unchanged.
#include "module/Exports.h"
#include "module/LayoutsImpressao.h"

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
