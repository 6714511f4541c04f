// The commitment a purchase order's title is charged to: the commitment of the purchase request behind
// the order's purchase process, else the order's own commitment.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerEmpenhoSolicitacao() {
  auto& r = db::Routines::global();
  // (order number, order year): NULL when the order is unknown or nothing names a commitment.
  r.addFunction("KORVA_MAT.F_EMPENHO_SOLICITACAO", {db::in("P_NUMERO_ORDEM"), db::in("P_ANO_ORDEM")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::ResultSet rs = s.query(
                      "SELECT (SELECT S.CODIGO_EMPENHO FROM KORVA_MAT.SOLICITACAO_COMPRA S"
                      "         WHERE S.ANO_PROCESSO = O.ANO_PROCESSO AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO"
                      "           AND S.CODIGO_EMPENHO IS NOT NULL ORDER BY S.ID_SOLICITACAO_COMPRA) SOLICITACAO,"
                      " O.CODIGO_EMPENHO FROM KORVA_MAT.ORDEM_COMPRA O"
                      " WHERE O.NUMERO_ORDEM_COMPRA = :N AND (:A IS NULL OR O.ANO_ORDEM_COMPRA IS NULL OR O.ANO_ORDEM_COMPRA = :A)",
                      {{"N", a[0]}, {"A", a[1]}});
                  if (rs.empty()) return db::Value();
                  return rs.rows[0][0].isNull() ? rs.rows[0][1] : rs.rows[0][0];
                });
}

}  // namespace database::routines
