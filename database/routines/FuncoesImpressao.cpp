// Stand-alone functions of KORVA_MAT that the dot-matrix invoice layouts read, one value per note key,
// taken plainly from the note's items.
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerFuncoesImpressao() {
  auto& r = db::Routines::global();
  // The codes of the natures of the note's items, in code order, joined by "/"; NULL without items.
  r.addFunction("KORVA_MAT.F_NATUREZA_OPERACAO", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const auto rs = s.query(
                      "SELECT DISTINCT CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.ITEM_ENTRADA"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_NATUREZA_OPERACAO IS NOT NULL ORDER BY 1",
                      {{"N", a[0]}});
                  std::string t;
                  for (auto& l : rs.rows) t += (t.empty() ? "" : "/") + l[0].asString();
                  return t.empty() ? db::Value() : db::Value(t);
                });
  // The lowest nature code of the note's items: the nature whose name the forms print.
  r.addFunction("KORVA_MAT.NATUREZA_DEVOLUCAO", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar("SELECT MIN(CODIGO_NATUREZA_OPERACAO) FROM KORVA_MAT.ITEM_ENTRADA"
                                  " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                  {{"N", a[0]}});
                });
  // The sum of the items' IPI; 0 when none. The tax is VALOR_IPI_NFE, which the item form computes
  // and the import copies; VALOR_IPI (the goods' IPI value) stands in only where that is empty.
  r.addFunction("KORVA_MAT.F_VALOR_IPI", {db::in("P_SEQUENCIAL")}, [](db::Session& s, std::vector<db::Value>& a) {
    return db::Value(s.scalar("SELECT NVL(SUM(CASE WHEN NVL(VALOR_IPI_NFE, 0) <> 0 THEN VALOR_IPI_NFE"
                              "                    ELSE NVL(VALOR_IPI, 0) END), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                              " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                              {{"N", a[0]}})
                         .asDouble());
  });
  // The highest ICMS rate of the note's items; 0 when none.
  r.addFunction("KORVA_MAT.F_ALIQUOTA_ICMS", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return db::Value(s.scalar("SELECT NVL(MAX(ICMS), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                                            " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                            {{"N", a[0]}})
                                       .asDouble());
                });
}

}  // namespace database::routines
