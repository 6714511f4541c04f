#pragma once
// The SELECT texts of the NFS-e RPS queries, generated from tables/nfse.tsv (the generic layout, the
// layout of Birigui and its service lines), each with its keys in the layout's order and the row key
// last.
#include <span>
#include <string_view>

#include "edoc/tx2/ConsultasTX2.h"

namespace edoc::nfse::tx2 {

std::span<const edoc::tx2::ConsultaTX2> consultasNFSe();
// Raises std::out_of_range for a name the table does not hold.
const edoc::tx2::ConsultaTX2& consultaNFSe(std::string_view nome);

}  // namespace edoc::nfse::tx2
