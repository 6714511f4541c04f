// Routines of KORVA_NFE.PKG_NOTA_FISCAL that the document manager's queries call.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgNotaFiscal() {
  auto& r = db::Routines::global();
  // The digitable line of the bank slip printed with the note. The stand-in issues no slip with a
  // note, so every note answers NULL; the manager shows the column empty.
  r.addFunction("KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA", {db::in("P_SEQUENCIAL_NOTA")},
                [](db::Session&, std::vector<db::Value>&) { return db::Value(); });
}

}  // namespace database::routines
