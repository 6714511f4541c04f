/*
 * Finds a manifest query by its exact name in a linear scan; an unknown name raises, never returns
 * empty.
 */
#include "edoc/mdfe/tx2/ConsultasMDFe.h"

#include <stdexcept>
#include <string>

namespace edoc::mdfe::tx2 {

const edoc::tx2::ConsultaTX2& consultaMDFe(std::string_view nome) {
    for (const edoc::tx2::ConsultaTX2& c : consultasMDFe())
        if (c.nome == nome) return c;
    throw std::out_of_range("MDF-e TX2 query " + std::string(nome));
}

}  // namespace edoc::mdfe::tx2
