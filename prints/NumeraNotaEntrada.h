#pragma once
// The number of a note the company issues on its own pre-printed form: given when the note is first
// printed, from the company's counter in KORVA_MAT.NOTA_SAIDA_SEQUENCIA, under the counter table's
// exclusive lock, together with the printed mark, the rural property chosen for the print and the
// document number of the note items' stock ledger rows, in one transaction that this commits.
#include <optional>
#include <string>

#include "platform/ui/Component.h"

namespace prints {

// Program tag of the Dunavel pair's statements; the Bremonte layout passes none.
inline constexpr const char* kEtiquetaNumeracao = "/*PRG# 1688*/";

// Numbers the note and returns its number. Works in the open transaction of the calling list's
// session (starting one when none is open) and commits it; the list's current row receives the number
// through its cached updates, marked applied afterwards. On any failure the transaction is rolled back,
// the list's cached updates are discarded and the error is raised again. Without a calling list (the
// host) nothing is written back to a list. A company without a counter row is refused by name.
double NumeraNotaEntrada(ui::Component* Owner, double Empresa, double SequencialNota,
                         std::optional<double> PropriedadeRural, const std::string& Etiqueta);

// The counter's next value with the skip rule: a number of seven or more digits whose last six are
// all zero is never given.
double SaltaNumeroRedondo(double Numero);

}  // namespace prints
