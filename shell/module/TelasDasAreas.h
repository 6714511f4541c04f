#pragma once
// The screens of the module's areas that the entry points open, registered at start-up.
namespace shell::module {

void RegistraTelasDasAreas();

}  // namespace shell::module
