// The approval of a purchase order: KORVA_MAT.TIPO_ALCADA (year, number), 'N' for a normal or 'E' for a
// special approval, and KORVA_MAT.SEQUENCIAL_ALCADA (year, number), its approval level, whose users
// stand in KORVA_MAT.USUARIO_ALCADA or USUARIO_ALCADA_ESPECIAL. The stand-in keeps both on the order
// itself; an order that is not there, or has none, gives NULL.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

db::RoutineBody colunaDaOrdem(const char* coluna) {
  const std::string sql = std::string("SELECT MAX(") + coluna +
                          ") FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = :N"
                          " AND (ANO_ORDEM_COMPRA = :A OR ANO_ORDEM_COMPRA IS NULL)";
  return [sql](db::Session& s, std::vector<db::Value>& a) { return s.scalar(sql, {{"A", a[0]}, {"N", a[1]}}); };
}

}  // namespace

void registerAlcadaOrdemCompra() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_MAT.TIPO_ALCADA", {db::in("P_ANO_ORDEM_COMPRA"), db::in("P_NUMERO_ORDEM_COMPRA")},
                colunaDaOrdem("TIPO_ALCADA"));
  r.addFunction("KORVA_MAT.SEQUENCIAL_ALCADA", {db::in("P_ANO_ORDEM_COMPRA"), db::in("P_NUMERO_ORDEM_COMPRA")},
                colunaDaOrdem("SEQUENCIAL_ALCADA"));
}

}  // namespace database::routines
