#include "edoc/insurance/RegistroPares.h"

#include "edoc/insurance/U_AverbacaoSeguro.h"

namespace edoc::insurance {

void RegistraParesExternos() { RegistraAverbacao(); }

}  // namespace edoc::insurance
