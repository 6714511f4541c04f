// KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL: what a failed accounting posting noted becomes the list the
// user sees; clearing empties what is still noted.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgInconsistenciaContabil() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", {},
                 [](db::Session& s, std::vector<db::Value>&) {
                   // The copy must come before the delete, which empties its source. There is no
                   // filter, so the pending rows of every company move together; with nothing
                   // pending, no row is added.
                   s.execute("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                             "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                             "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                             "FROM KORVA_FIS.INCONSISTENCIA_PENDENTE");
                   // Without this, the next call would copy the same rows into the list again.
                   s.execute("DELETE KORVA_FIS.INCONSISTENCIA_PENDENTE");
                   return db::Value();
                 });
  r.addProcedure("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", {},
                 [](db::Session& s, std::vector<db::Value>&) {
                   // Discards the pending rows without copying them; those already moved to
                   // INCONSISTENCIA_CONTABILIZACAO stay.
                   s.execute("DELETE KORVA_FIS.INCONSISTENCIA_PENDENTE");
                   return db::Value();
                 });
}

}  // namespace database::routines
