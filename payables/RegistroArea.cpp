#include "payables/RegistroArea.h"

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace payables {

// The forms are created by their openers; the dialogs of the detail form are installed by the units
// that build them.
void RegistraArea() { InstalaModalidade(); }

}  // namespace payables
