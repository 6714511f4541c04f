/*
 * Switches the marked blocks in a query's SQL and remembers the resulting text and date state, so
 * a repeated call can return early.
 */
#include "invoices/BlocoDataLista.h"

#include <utility>
#include <vector>

#include "platform/data/SameText.h"
#include "shell/U_KORVA.h"

namespace invoices {

void BlocoDataLista::Aplica(data::Query& q, bool dataLigada) {
    // The first call never stops here, because texto_ is still empty.
    if (dataLigada == dataLigada_ && !texto_.empty() && data::SameText(q.SQL(), texto_)) return;
    const std::string atual = q.SQL().Text();
    std::vector<std::pair<std::string, data::Variant>> valores;
    // Values are copied out before SetText and put back by name; a parameter the new text lacks is
    // skipped.
    for (int i = 0; i < q.GetParams().Count(); ++i) valores.emplace_back(q.GetParams()[i].Name, q.GetParams()[i].Value());
    std::string texto = shell::AplicaMacrosTexto(atual, {"DATA"}, false);
    if (dataLigada) texto = shell::AplicaMacrosTexto(texto, {"DATA"}, true);
    texto = shell::AplicaMacrosTexto(texto, {"CHAVE"}, true);
    if (texto != atual) {
        q.SQL().SetText(texto);
        for (auto& [n, v] : valores)
            if (auto* p = q.GetParams().FindParam(n)) p->SetValue(v);
    }
    // Remembered even when nothing was rewritten, so the next identical call takes the early
    // return.
    texto_ = std::move(texto);
    dataLigada_ = dataLigada;
}

}  // namespace invoices
