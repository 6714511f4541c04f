// Routines of the schema KORVA_PDV that the document texts call.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
// 01/01/2021 as a day serial: the neutral date, not after any real validity date.
constexpr double kVigenciaNeutra = 44197.0;
}  // namespace

void registerPkgPdv() {
  auto& r = db::Routines::global();
  // The date a technical note comes into force for the company, model, version and environment; a row
  // of the company wins over a row for every company; without a row, the neutral date.
  r.addFunction("KORVA_PDV.DATAVIGENCIANOTATECNICA",
                {db::in("P_CODIGO_NOTA_TECNICA"), db::in("P_CODIGO_EMPRESA"), db::in("P_MODELO_DOCUMENTO"),
                 db::in("P_VERSAO"), db::in("P_AMBIENTE")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::Value d = s.scalar(
                      "SELECT DATA_VIGENCIA FROM KORVA_PDV.VIGENCIA_NOTA_TECNICA"
                      " WHERE CODIGO_NOTA_TECNICA = :N AND MODELO_DOCUMENTO = :M AND VERSAO = :V AND AMBIENTE = :A"
                      " AND (CODIGO_EMPRESA = :E OR CODIGO_EMPRESA IS NULL)"
                      " ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END",
                      {{"N", a[0]}, {"E", a[1]}, {"M", a[2]}, {"V", a[3]}, {"A", a[4]}});
                  return d.isNull() ? db::Value::dateTime(kVigenciaNeutra) : db::Value::dateTime(d.asDateTime());
                });
}

}  // namespace database::routines
