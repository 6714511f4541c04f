/*
 * Looks a CT-e query up by exact name, main table before parts; the result refers into the tables
 * and is no copy.
 */
#include "edoc/cte/tx2/ConsultasCTe.h"

#include <stdexcept>
#include <string>

namespace edoc::cte::tx2 {

const edoc::tx2::ConsultaTX2& consultaCTe(std::string_view nome) {
    for (auto lista : {consultasCTePrincipal(), consultasCTePartes()})
        for (const edoc::tx2::ConsultaTX2& c : lista)
            if (c.nome == nome) return c;
    throw std::out_of_range("CT-e TX2 query " + std::string(nome));
}

}  // namespace edoc::cte::tx2
