#include "payables/RegistroArea.h"

#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace payables {

// The forms are created by their openers; the detail form's dialogs come from the factories installed
// here: the cost row form and the instalment generator, and the payment modality's own.
void RegistraArea() {
    InstalaFabricaDialogoTitulo(CriaDialogoCustoParcelas);
    InstalaModalidade();
}

}  // namespace payables
