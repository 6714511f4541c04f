#pragma once
// Module-wide state shared by several screens.
namespace shell {

// Raised when a browse list of the form framework is created; nothing clears it in a module
// instance. The audit log writes only once a browse list has been created.
void RegistraListaNavegacaoCriada();
bool ListaNavegacaoCriada();
// For tests, which run many module instances in one process.
void ReiniciaListaNavegacaoCriada();

}  // namespace shell
