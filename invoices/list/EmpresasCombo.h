#pragma once
// The company combo of the incoming-invoice lists: the companies the user may see plus "<Todas>"
// (code 0), in the order of their texts, starting on the connection's current company.
#include "platform/data/Query.h"
#include "platform/ui/StdControls.h"

namespace invoices {

// Reopens the company list, fills the combo with its texts and shows the current company.
void ReabreEmpresasCombo(data::Query& empresas, ui::ComboBox& combo);
// Moves the combo (and the company list) back to the current company when it is listed.
void EmpresaAtualCombo(data::Query& empresas, ui::ComboBox& combo);
// The code of the company the combo shows, 0 for "<Todas>"; the current company while none is chosen.
double EmpresaDoCombo(data::Query& empresas, const ui::ComboBox& combo);

}  // namespace invoices
