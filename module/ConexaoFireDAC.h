#pragma once
// Opening and closing the point of sale's session (shell/ConexaoFireDAC.h) beside "Data_Base".
namespace db {
class Session;
}

namespace module {

// A second session on the file of `principal`, with its user, company, clock offset, NLS settings and
// lock wait, registered as "ConexaoFireDAC"; an open one is closed first.
void AbreConexaoFireDAC(const db::Session& principal);
// Unregisters and closes it; nothing when none is open.
void FechaConexaoFireDAC();

}  // namespace module
