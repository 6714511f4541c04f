// Stand-alone routines of the schema KORVA.
#include <cctype>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerKorva() {
  auto& r = db::Routines::global();
  // The session's language settings: Brazilian Portuguese numbers and dates.
  r.addProcedure("KORVA.SET_NLS_PARAMETERS", {}, [](db::Session& s, std::vector<db::Value>&) {
    s.setNls(db::Nls{',', '.', "DD/MM/YYYY"});
    return db::Value();
  });
  // The digits of a text ("12.345.678/0001-90" -> "12345678000190").
  r.addFunction("KORVA.SO_NUMERO", {db::in("P_TEXTO")}, [](db::Session&, std::vector<db::Value>& a) {
    std::string out;
    for (char c : a[0].asString())
      if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return db::Value(out);
  });
}

}  // namespace database::routines
