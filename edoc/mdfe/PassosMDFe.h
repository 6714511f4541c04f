#pragma once
// The MDF-e tab of the manager: one registration entry installs its tab kind (send, resolve, status,
// mode list and the consult of one manifest), run by the area's registration.
//
//   edoc::mdfe::RegistraMDFe();
namespace edoc::mdfe {

void RegistraMDFe();

}  // namespace edoc::mdfe
