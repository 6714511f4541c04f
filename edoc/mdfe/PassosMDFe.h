#pragma once
// The MDF-e tab of the manager: one registration entry installs its tab kind (send, resolve, status,
// mode list and the consult of one manifest), the MDF-e steps of the cancellation, export and e-mail
// facades, the blocking of a carried note or CT-e and the manager's hook for the manifests of a
// shipment or trip; run by the area's registration.
//
//   edoc::mdfe::RegistraMDFe();
namespace edoc::mdfe {

void RegistraMDFe();

}  // namespace edoc::mdfe
