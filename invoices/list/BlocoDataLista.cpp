/*
 * Switches optional blocks and filters in a query's text while rewriting it as seldom as possible.
 * Both Aplica methods keep the wanted text in a TextoLinhas and call SetText only when the query
 * holds something else.
 */
#include "invoices/list/BlocoDataLista.h"

#include <utility>
#include <vector>

#include "shell/U_KORVA.h"

namespace invoices {

// Splitting through data::Strings gives the same lines the query's SQL would hold; the old version
// match is dropped with the old text.
void TextoLinhas::Define(std::string texto) {
    data::Strings linhas;
    linhas.SetText(texto);
    linhas_ = linhas.Lines();
    texto_ = std::move(texto);
    conferida_ = false;
}

void BlocoDataLista::Aplica(data::Query& q, bool dataLigada) {
    if (dataLigada == dataLigada_ && !texto_.Texto().empty() && texto_.Em(q.SQL())) return;
    const std::string atual = q.SQL().Text();
    std::vector<std::pair<std::string, data::Variant>> valores;
    for (int i = 0; i < q.GetParams().Count(); ++i) valores.emplace_back(q.GetParams()[i].Name, q.GetParams()[i].Value());
    std::string texto = shell::AplicaMacrosTexto(atual, {"DATA"}, false);
    if (dataLigada) texto = shell::AplicaMacrosTexto(texto, {"DATA"}, true);
    texto = shell::AplicaMacrosTexto(texto, {"CHAVE"}, true);
    if (texto != atual) {
        q.SQL().SetText(texto);
        // Values go back by name; a parameter the new text lacks is skipped.
        for (auto& [n, v] : valores)
            if (auto* p = q.GetParams().FindParam(n)) p->SetValue(v);
    }
    texto_.Define(std::move(texto));
    dataLigada_ = dataLigada;
}

void TextoPesquisa::Aplica(data::Query& q, const std::string& base, const std::string& filtro) {
    // feito_ forces the first build, when empty arguments would equal the empty fields.
    if (!feito_ || filtro != filtro_ || base != base_) {
        texto_.Define(filtro.empty() ? base : shell::SubstituiTexto(base, "/*FILTRO*/", filtro));
        base_ = base;
        filtro_ = filtro;
        feito_ = true;
    }
    if (!texto_.Em(q.SQL())) q.SQL().SetText(texto_.Texto());
}

}  // namespace invoices
