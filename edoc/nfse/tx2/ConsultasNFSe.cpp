/*
 * Looks up a generated query text by exact name with a linear scan, returning a reference into the
 * table.
 */
#include "edoc/nfse/tx2/ConsultasNFSe.h"

#include <stdexcept>
#include <string>

namespace edoc::nfse::tx2 {

const edoc::tx2::ConsultaTX2& consultaNFSe(std::string_view nome) {
    for (const edoc::tx2::ConsultaTX2& c : consultasNFSe())
        if (c.nome == nome) return c;
    throw std::out_of_range("NFS-e TX2 query " + std::string(nome));
}

}  // namespace edoc::nfse::tx2
