// KORVA.PKG_RPL: whether the session's writes replicate.
#include "database/routines/PkgItemPedidoLote.h"
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

// Both procedures take no arguments and act on the session that calls them, passing a fixed state
// rather than toggling, so a repeated call asks for the same mode again.
void registerPkgRpl() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, [](db::Session& s, std::vector<db::Value>&) {
    // Recorded before the switch: if recording throws, the session's mode is left as it was.
    registraChamada("ENABLE_REPLICATION_MODE", s.activeLink(), 0);
    s.setReplicationEnabled(true);
    return db::Value();
  });
  r.addProcedure("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, [](db::Session& s, std::vector<db::Value>&) {
    registraChamada("DISABLE_REPLICATION_MODE", s.activeLink(), 0);
    s.setReplicationEnabled(false);
    return db::Value();
  });
}

}  // namespace database::routines
