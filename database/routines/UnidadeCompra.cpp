// Stand-alone functions of KORVA_MAT that the incoming items use for their purchase unit and its
// conversion into the stock unit.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerUnidadeCompra() {
  auto& r = db::Routines::global();
  // The unit a material is bought in on an invoice: the material's own unit (the stand-in keeps no
  // purchase-order units); NULL for an unknown material.
  r.addFunction("KORVA_MAT.F_UNIDADE_COMPRA", {db::in("SEQUENCIAL_NOTA_ENTRADA#"), db::in("CODIGO_MATERIAL#")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar("SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M",
                                  {{"M", a[1]}});
                });
  // Stock units per purchase unit: 1 for the material's own unit, else the factor its conversion row
  // gives; NULL when the material cannot be bought in that unit.
  r.addFunction("KORVA_MAT.F_FATOR_CONVERSAO_COMPRA", {db::in("P_CODIGO_MATERIAL"), db::in("P_UNIDADE")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::Value propria = s.scalar(
                      "SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M AND CODIGO_UNIDADE_MEDIDA = :U",
                      {{"M", a[0]}, {"U", a[1]}});
                  if (!propria.isNull()) return db::Value(1.0);
                  return s.scalar(
                      "SELECT FATOR_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :M "
                      "AND UNIDADE_MEDIDA_CONVERSAO = :U",
                      {{"M", a[0]}, {"U", a[1]}});
                });
}

}  // namespace database::routines
