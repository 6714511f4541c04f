#pragma once
// The SELECT texts of the coupon's TX2 queries, generated from edoc/pos/tables/nfce.tsv (with the ICMS
// code groups of edoc/tx2/tables/cst.tsv and the card brands of edoc/tx2/tables/bandeiras.tsv).
#include <span>
#include <string_view>

#include "edoc/tx2/ConsultasTX2.h"

namespace edoc::pos {

std::span<const tx2::ConsultaTX2> consultasNFCe();
// Raises std::out_of_range for a name the table does not hold.
const tx2::ConsultaTX2& consultaNFCe(std::string_view nome);

}  // namespace edoc::pos
