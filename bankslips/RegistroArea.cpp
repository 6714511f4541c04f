/*
 * Passes the module's load-time call on to the engine's bank registration.
 */
#include "bankslips/RegistroArea.h"

#include "bankslips/engine/RegistroBancos.h"

namespace bankslips {

void RegistraArea() { RegistraBancos(); }

}  // namespace bankslips
