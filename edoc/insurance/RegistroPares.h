#pragma once
// The outside fiscal peers' entry: installs the insurer's registration client into the manager.
namespace edoc::insurance {
void RegistraParesExternos();
}
