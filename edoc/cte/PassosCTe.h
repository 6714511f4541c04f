#pragma once
// The CT-e and trip tabs of the manager: one registration entry installs their tab kind (send,
// resolve, status, mode list and mode change of the CT-e), run by the area's registration.
//
//   edoc::cte::RegistraCTe();
namespace edoc::cte {

void RegistraCTe();

}  // namespace edoc::cte
