/*
 * Offers deletion with or without a question and sorts a grid's query by the clicked column.
 */
#include "shell/forms/C_DetailGrid5.h"

#include "platform/ui/Dialogs.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

void TF_DetailGrid5::ExcluiRegistro(data::Query& MTable, bool Pergunta, int Retorno) {
    if (Pergunta) Retorno = ui::MessageDlg(TextoExcluir(), ui::mtConfirmation, {ui::mbYes, ui::mbNo});
    // With Pergunta false and the default Retorno of 0 nothing is deleted; passing 6 goes straight
    // to the delete.
    if (Retorno != ui::mrYes) return;
    ExcluiConfirmado(MTable);
}

void TF_DetailGrid5::CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& column) {
    if (auto* q = dynamic_cast<data::Query*>(grid.DataSet())) OrdenaLinhasSql(*q, column.FieldName, true);
}

}  // namespace shell::forms
