#pragma once
// The SELECT texts of the NF-e parts written apart from the main writers (authorised readers, the
// item's export detail and drawback, the payment parts), generated from tables/nfe_partes.tsv with
// the card brands of tables/bandeiras.tsv.
#include <span>
#include <string_view>

#include "edoc/tx2/ConsultasTX2.h"

namespace edoc::tx2 {

std::span<const ConsultaTX2> consultasTX2Partes();
// Raises std::out_of_range for a name the table does not hold.
const ConsultaTX2& consultaTX2Parte(std::string_view nome);

}  // namespace edoc::tx2
