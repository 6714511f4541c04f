// DBSync and LibExit.
#include "module/Exports.h"
#include "module/Modulo.h"

// Only the handle is read; failures pass on to the host.
void DBSync(void*, sqlite3* Handle, void*) {
    module::SincronizaSessao(Handle);
}

void LibExit() {
    module::EncerraModulo();
}
