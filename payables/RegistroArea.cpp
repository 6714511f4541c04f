#include "payables/RegistroArea.h"

#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"

namespace payables {

// The forms are created by their openers; the detail form's dialogs come from the factory installed
// here (the cost row form and the instalment generator).
void RegistraArea() { InstalaFabricaDialogoTitulo(CriaDialogoCustoParcelas); }

}  // namespace payables
