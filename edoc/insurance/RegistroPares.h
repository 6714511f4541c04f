#pragma once
// The outside fiscal peers' entry: installs the insurer's registration client and the CF-e SAT class
// into the manager.
namespace edoc::insurance {
void RegistraParesExternos();
}
