/*
 * Answers what a status allows by a linear search of a constant table with one row per letter, and
 * hands out a reference into that table, so callers may keep it without copying.
 */
#include "invoices/header/RegrasSituacaoCabecalho.h"

namespace invoices {

namespace {

constexpr const char* kFechar = "&Fechar Nota";
constexpr const char* kFecharMenu = "Fechar Nota";
constexpr const char* kReabrir = "&Reabrir Nota";
constexpr const char* kReabrirMenu = "Reabrir Nota";

//  status edit  analysis caption  menu  closing  write-off protocol contract divergence orders
constexpr RegraSituacao kRegras[] = {
    {'A', true, false, kFechar, kFecharMenu, true, false, false, true, true, true},
    {'D', true, false, kFechar, kFecharMenu, true, false, false, true, true, true},
    {'V', true, false, kFechar, kFecharMenu, true, true, false, false, true, false},
    {'L', true, false, kFechar, kFecharMenu, true, false, false, false, true, false},
    {'O', false, true, kFechar, kFecharMenu, true, false, false, false, false, false},
    {'F', false, false, kReabrir, kReabrirMenu, true, false, true, false, false, false},
    {'C', false, false, kReabrir, kReabrirMenu, false, false, false, false, false, false},
    {'R', false, false, kReabrir, kReabrirMenu, false, false, false, false, false, false},
};

}  // namespace

const RegraSituacao& RegraDaSituacao(const std::string& situacao) {
    // Just the first character is compared: "Aberta" would read as A. The match is case-sensitive,
    // so "a" finds no row.
    const char s = situacao.empty() ? 'F' : situacao[0];
    for (const RegraSituacao& r : kRegras)
        if (r.situacao == s) return r;
    // Row 5, counting from zero (A, D, V, L, O, F), is F. Keep the index in step when rows are
    // added or moved.
    return kRegras[5];
}

}  // namespace invoices
