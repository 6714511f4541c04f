#pragma once
// The screens' statements by name, with the profiles that hold each. The texts are the screens' own;
// every value reaches them as a bound parameter.
#include <string>
#include <vector>

#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

struct ConsultaNomeada {
    const char* nome;
    std::vector<Perfil> perfis;
    const char* sql;
};

const std::vector<ConsultaNomeada>& CatalogoConsultas();

}  // namespace xmlimport::engine
