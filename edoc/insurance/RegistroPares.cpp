/*
 * Gathers both registrations behind one call, so its caller needs neither peer's header.
 */
#include "edoc/insurance/RegistroPares.h"

#include "edoc/insurance/U_AverbacaoSeguro.h"
#include "edoc/sat/U_SAT.h"

namespace edoc::insurance {

void RegistraParesExternos() {
    RegistraAverbacao();
    sat::RegistraSAT();
}

}  // namespace edoc::insurance
