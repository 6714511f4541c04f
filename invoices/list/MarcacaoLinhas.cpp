/*
 * Visits every row of a dataset and brings the user back to the starting one; marking all rows is
 * built on that walk.
 */
#include "invoices/list/MarcacaoLinhas.h"

namespace invoices {

void PercorreLinhas(data::DataSet& q, const std::function<void()>& cadaLinha) {
    const data::Bookmark atual = q.GetBookmark();
    q.DisableControls();
    // Order matters: a pending edit is cancelled before the cursor moves, and the controls return
    // last, on the final row.
    auto restaura = [&] {
        if (q.State() == data::DataSetState::Edit) q.Cancel();
        if (atual && q.BookmarkValid(atual)) q.GotoBookmark(atual);
        q.EnableControls();
    };
    try {
        for (q.First(); !q.Eof(); q.Next()) cadaLinha();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

void MarcaLinha(data::DataSet& q, const std::string& campo, int valor) {
    q.Edit();
    q.FieldByName(campo).SetAsInteger(valor);
    q.Post();
}

void MarcaTodasLinhas(data::DataSet& q, const std::string& campo, int modo) {
    if (!q.Active()) return;
    PercorreLinhas(q, [&] {
        const bool marcado = q.FieldByName(campo).AsString() == "1";
        // In mode 2 a "1" becomes 0 and any other text, empty included, becomes 1.
        MarcaLinha(q, campo, modo == 2 ? (marcado ? 0 : 1) : modo);
    });
}

}  // namespace invoices
