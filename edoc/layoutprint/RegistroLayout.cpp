/*
 * Installs the hook through which a cancellation run hands a printed note to the form's
 * cancelarNotaImpressa.
 */
#include "edoc/layoutprint/RegistroLayout.h"

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"

namespace edoc::layoutprint {

void RegistraImpressaoLayout() {
    cancel::passosCancelamento().cancelarNotaImpressa = [](manager::TF_eDoc& f, double id_nota_fiscal) {
        f.cancelarNotaImpressa(id_nota_fiscal);
    };
}

}  // namespace edoc::layoutprint
