// Fleet functions of KORVA_FRO.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerFrota() {
  auto& r = db::Routines::global();
  // The text that names a fleet vehicle: its description (else its model's) and its plate, joined by
  // " - "; NULL for an equipment code the fleet does not have.
  r.addFunction("KORVA_FRO.DESCRICAO_EQUIPAMENTO", {db::in("P_CODIGO_EQUIPAMENTO")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  const auto rs = s.query(
                      "SELECT TRIM(NVL(E.DESCRICAO, M.DESCRICAO)), TRIM(E.PLACA) FROM KORVA_FRO.EQUIPAMENTO E"
                      " LEFT JOIN KORVA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO"
                      " WHERE E.CODIGO_EQUIPAMENTO = :C ORDER BY E.ID_EQUIPAMENTO",
                      {{"C", a[0]}});
                  if (rs.empty()) return db::Value();
                  const std::string descricao = rs.rows[0][0].isNull() ? "" : rs.rows[0][0].asString();
                  const std::string placa = rs.rows[0][1].isNull() ? "" : rs.rows[0][1].asString();
                  if (descricao.empty()) return db::Value(placa);
                  return db::Value(placa.empty() ? descricao : descricao + " - " + placa);
                });
}

}  // namespace database::routines
