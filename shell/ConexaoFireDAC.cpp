/*
 * Looks the session up by name on each call and keeps no reference of its own.
 */
#include "shell/ConexaoFireDAC.h"

namespace shell {

db::Session& ConexaoFireDAC() {
    if (db::Session* s = db::findDatabase(kNomeConexaoFireDAC)) return *s;
    return db::database("Data_Base");
}

bool ConexaoFireDACAberta() { return db::findDatabase(kNomeConexaoFireDAC) != nullptr; }

}  // namespace shell
