#pragma once
// The two maps of the slip-registration service: the slip map (58 keys of a slip to register) and the
// print map (the print kind of a print request). Both are built once, when the module loads.
#include "bankslips/registration/UDeDadosParaJSON.h"

namespace bankslips::registration {

const TMapaJSON& MapaBoletosPlugBoleto();
const TMapaJSON& MapaImpressaoPlugBoleto();

}  // namespace bankslips::registration
