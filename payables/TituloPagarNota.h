#pragma once
// What an invoice header's due-date buttons do with the payable-title forms: create the hidden
// browse, open it on one title, insert a title filled from the invoice (or press B_Altera for an
// existing one), show the detail form, read whether the user discarded it, free the browse. The
// headers reach this through their own seam, which the module fills with these calls.
#include <functional>

#include "platform/data/DataSet.h"
#include "platform/data/Query.h"

namespace payables {

struct ResultadoTituloNota {
    // The browse returned the title: an empty result for a key means the user may not see it.
    bool encontrado = true;
    // The user closed the detail form discarding his changes.
    bool nao_gravou = false;
    // The title the detail form ended on (a new title's key, once stored).
    double chave = 0;
};

// A new title of the invoice: the defaults of a new title apply, then `preenche` writes the
// header's own columns (due dates, value, ...), then the detail form is shown for editing.
// `travaNovo`: the detail form offers no second new title and keeps the title's origin (an invoice
// header's own titles).
ResultadoTituloNota AdicionaTituloNota(bool v_nota_entrada_fechado, const std::function<void(data::DataSet& titulo)>& preenche,
                                       bool travaNovo = false);
// An existing title of the invoice, for editing or as a read-only view (the browse's B_Altera).
ResultadoTituloNota AlteraTituloNota(double chave, bool v_nota_entrada_fechado, bool travaNovo = false);
// Deletes the current row of an invoice header's own title list through the detail form's deletion
// (the user's rights, "Deseja excluir registro?", one transaction), when the user may see the title.
ResultadoTituloNota ExcluiTituloNota(double chave, data::Query& lista);

}  // namespace payables
