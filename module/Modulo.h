#pragma once
// The module's life: the start-up block run when the library is loaded, the session hand-over, the
// shut-down of LibExit and what goes when the library is unloaded.
struct sqlite3;

namespace module {

// The load: the areas' registration entries in their written order, then the start-up block, which
// creates the four look-up dialogs, the error dialog and the data module, in that order, owned by the
// application object; dates as "dd/mm/yyyy".
void IniciaModulo();
// DBSync: the error dialog handles exceptions, Database1 adopts the host's handle, the host's session
// rows become its parameters (and are deleted), the language comes from "LANGUAGE".
void SincronizaSessao(sqlite3* Handle);
// LibExit: frees the look-up dialogs, the error dialog and the data module, in that order.
void EncerraModulo();
// What the application object still owns goes with it (tests, which run many module instances).
void DescarregaModulo();
// Raises when LibExit already ran (or the start-up block did not).
void VerificaModuloAtivo();

}  // namespace module
