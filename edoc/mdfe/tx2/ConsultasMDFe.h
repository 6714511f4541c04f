#pragma once
// The SELECT texts of the MDF-e TX2 queries, generated from tables/mdfe.tsv (the main part and the
// repeating parts), each with its keys in the layout's order and the row key last.
#include <span>
#include <string_view>

#include "edoc/tx2/ConsultasTX2.h"

namespace edoc::mdfe::tx2 {

std::span<const edoc::tx2::ConsultaTX2> consultasMDFe();
// Raises std::out_of_range for a name the table does not hold.
const edoc::tx2::ConsultaTX2& consultaMDFe(std::string_view nome);

}  // namespace edoc::mdfe::tx2
