/*
 * Looks a part query up by exact name, scanning in order, and throws when none matches.
 */
#include "edoc/tx2/ConsultasTX2Partes.h"

#include <stdexcept>
#include <string>

namespace edoc::tx2 {

const ConsultaTX2& consultaTX2Parte(std::string_view nome) {
    for (const ConsultaTX2& c : consultasTX2Partes())
        if (c.nome == nome) return c;
    throw std::out_of_range("TX2 part query " + std::string(nome));
}

}  // namespace edoc::tx2
