#pragma once
// The item's value block, written once for both generations: the goods value, the item total, the
// unit price from the goods value, the cost of one item row and the average unit cost over the chain
// of complementary notes of the same material, and the note discount the item discounts drive.
#include <functional>

#include "invoices/items/engine/LinhaImposto.h"
#include "invoices/items/engine/PoliticaGeracao.h"

namespace invoices::motor {

// Two decimals as the form's text rounding gives them ("0.00" and read back): halves away from zero
// on the decimal digits.
double R2(double valor);

inline constexpr const char* kDescontoMaiorQueTotal =
    "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.";

// The goods value VALOR_MERCADORIA from quantity, unit price and discount; a percentage wins over a
// value. A discount value above the gross is refused with the warning and zeroed; the result says so,
// for the caller to put the focus on its discount edit.
bool ValorTotalItem(Linha& item);
// VALOR_TOTAL := goods value + IPI + ICMS ST; returns it.
double ValorTotal(Linha& item);
// The unit price back from a goods value typed without one.
void ValorUnitarioItem(Linha& item);

// The stock cost of one item row: goods value and IPI, less the credited taxes and the row's share of
// the note's discount, plus its share of the expenses, its freight, the ST added to the cost and the
// rate difference. `difal` recomputes the edited item's rate difference first (may be empty).
double CustoLinha(const Linha& r, const PoliticaGeracao& politica, const std::function<void()>& difal);

// The average unit cost of the edited item: the cost of the material over its note and the notes
// linked to it as complements, divided by the stock quantity of the first note of the chain (1 when
// that is 0). The edited note's row is the header's item row, which first takes the note's company and
// totals; the other notes' rows are read from the database. A chain that comes back to a note it
// visited stops there; of several complements or rows the one of the smallest key is taken.
double CustoMedioUnitario(Linha& item, const Linha& nota, double material, const PoliticaGeracao& politica,
                          const std::function<void()>& difal);

// The sum of the stored item discounts of the note, without the item `semItem` (0: every item), plus
// `acrescimo`.
double DescontoItensNota(double sequencialNota, double semItem, double acrescimo);

}  // namespace invoices::motor
