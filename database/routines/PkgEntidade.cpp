// KORVA_VEN.PKG_ENTIDADE: texts of an entity that several screens share.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgEntidade() {
  auto& r = db::Routines::global();
  // The entity's telephone: its TELEFONE, else its FONE; NULL for an unknown entity or one without
  // either.
  r.addFunction("KORVA_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE", {db::in("P_ID_ENTIDADE")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  const auto rs = s.query(
                      "SELECT NVL(TRIM(E.TELEFONE), TRIM(E.FONE)) FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = :E",
                      {{"E", a[0]}});
                  if (rs.empty()) return db::Value();
                  return rs.rows[0][0];
                });
}

}  // namespace database::routines
