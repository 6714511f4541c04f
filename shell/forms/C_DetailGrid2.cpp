/*
 * Puts the delete question before the shared delete; any answer but Yes leaves MainTable and the
 * query untouched.
 */
#include "shell/forms/C_DetailGrid2.h"

#include "platform/ui/Dialogs.h"

namespace shell::forms {

void TF_DetailGrid2::ExcluiRegistro(data::Query& MTable) {
    if (ui::MessageDlg(TextoExcluir(), ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    ExcluiConfirmado(MTable);
}

}  // namespace shell::forms
