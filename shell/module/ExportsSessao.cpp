// DBSync and LibExit.
#include "shell/module/Exports.h"
#include "shell/module/Modulo.h"

// The first and third arguments are ignored; only the handle goes on.
void DBSync(void*, sqlite3* Handle, void*) {
    shell::module::SincronizaSessao(Handle);
}

void LibExit() {
    shell::module::EncerraModulo();
}
