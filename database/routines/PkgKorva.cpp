// KORVA.PKG_KORVA: the session's current company and the user's rights.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
// The column name is joined into the SQL text because a bind variable can stand only for a value,
// not for an identifier. Callers must therefore pass fixed literals, as the three right getters
// do, and not text from outside.
db::Value right(db::Session& s, const char* column) {
  auto rs = s.query(std::string("SELECT ") + column + " FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER");
  // A user without a row gets null rather than a yes or a no, so callers have to handle a third
  // answer.
  return rs.empty() ? db::Value() : rs.rows[0][0];
}
}  // namespace

void registerPkgKorva() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA.PKG_KORVA.SET_EMPRESA", {db::in("P_EMPRESA")}, [](db::Session& s, std::vector<db::Value>& a) {
    s.setCompany(a[0].asDouble());
    return db::Value();
  });
  r.addFunction("KORVA.PKG_KORVA.GET_EMPRESA", {}, [](db::Session& s, std::vector<db::Value>&) {
    return db::Value(std::int64_t(s.company()));
  });
  r.addFunction("KORVA.PKG_KORVA.GET_NO_INSERT", {}, [](db::Session& s, std::vector<db::Value>&) {
    return right(s, "NO_INSERT");
  });
  r.addFunction("KORVA.PKG_KORVA.GET_NO_UPDATE", {}, [](db::Session& s, std::vector<db::Value>&) {
    return right(s, "NO_UPDATE");
  });
  r.addFunction("KORVA.PKG_KORVA.GET_NO_DELETE", {}, [](db::Session& s, std::vector<db::Value>&) {
    return right(s, "NO_DELETE");
  });
}

}  // namespace database::routines
