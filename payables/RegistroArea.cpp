#include "payables/RegistroArea.h"

#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

namespace payables {

// The forms are created by their openers; the detail form's dialogs come from the factories installed
// here: the cost row form and the instalment generator, the payment modality's, the occurrence entry's
// and the attachment form's.
void RegistraArea() {
    InstalaFabricaDialogoTitulo(CriaDialogoCustoParcelas);
    InstalaModalidade();
    InstalaOcorrencia();
    InstalaAnexos();
}

}  // namespace payables
