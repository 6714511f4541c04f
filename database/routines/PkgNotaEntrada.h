#pragma once
// What the supplies-invoice routines keep per connection, for the screens' tests and the host.
#include "platform/db/Session.h"

namespace database {

// The last value KORVA_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO set on this connection (0 before any).
int notaSuprimento(const db::Session& session);

namespace routines {
void registerPkgNotaEntrada();  // company permission, status texts, KORVA_MAT.PKG_NOTA_ENTRADA, own numbering
void registerPkgMde();          // KORVA_FIS.PKG_MDE
}  // namespace routines

}  // namespace database
