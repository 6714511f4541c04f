#pragma once
// The queries of the modes other than "ES" (ConsultasModos.cpp); ConsultasDoModo hands them out.
#include <string>

#include "edoc/txt/ConsultasNFe.h"

namespace edoc::txt::detalhe {

const ConsultasModo* ConsultasDeOutroModo(const std::string& Modo);

}  // namespace edoc::txt::detalhe
