// KORVA_FIS.PKG_CONTA_CONTABIL: the chart of accounts as the cost and ledger-account statements test it.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgContaContabil() {
  // 1 when some account of the same company names the account's number as its parent, else 0 (also
  // for an unknown account code).
  db::Routines::global().addFunction(
      "KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", {db::in("P_CODIGO_CONTA_CONTABIL")},
      [](db::Session& s, std::vector<db::Value>& a) {
        const auto n = s.scalar("SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL F, KORVA_FIS.CONTA_CONTABIL C"
                                " WHERE C.CODIGO_CONTA_CONTABIL = :C AND F.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                                " AND F.CONTA_PAI = C.CONTA",
                                {{"C", a[0]}});
        return db::Value(std::int64_t(n.asInt() > 0 ? 1 : 0));
      });
}

}  // namespace database::routines
