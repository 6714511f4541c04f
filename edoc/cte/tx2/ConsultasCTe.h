#pragma once
// The SELECT texts of the CT-e TX2 queries, generated from tables/cte.tsv (the main part, three layout
// blocks of one row) and tables/cte_partes.tsv (the repeating parts), each with its keys in the
// layout's order and the row key last.
#include <span>
#include <string_view>

#include "edoc/tx2/ConsultasTX2.h"

namespace edoc::cte::tx2 {

std::span<const edoc::tx2::ConsultaTX2> consultasCTePrincipal();
std::span<const edoc::tx2::ConsultaTX2> consultasCTePartes();
// Raises std::out_of_range for a name the tables do not hold.
const edoc::tx2::ConsultaTX2& consultaCTe(std::string_view nome);

}  // namespace edoc::cte::tx2
