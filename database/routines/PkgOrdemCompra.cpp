// KORVA_MAT.PKG_ORDEM_COMPRA: what the purchase side tells of an order.

#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgOrdemCompra() {
  auto& r = db::Routines::global();
  // The payment term of an order without a quoted condition: the payment forms of its purchase
  // process for its supplier, in due-date order, joined by " / "; NULL when the process has none
  // (or the order is unknown).
  r.addFunction("KORVA_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO",
                {db::in("P_NUMERO_ORDEM_COMPRA"), db::in("P_ANO_ORDEM_COMPRA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  db::ResultSet formas = s.query(
                      "SELECT F.DESCRICAO FROM KORVA_MAT.ORDEM_COMPRA O, KORVA_MAT.PAGAMENTO_COMPRA P,"
                      " KORVA_MAT.FORMA_PAGAMENTO F"
                      " WHERE O.NUMERO_ORDEM_COMPRA = :N AND NVL(O.ANO_ORDEM_COMPRA, :A) = :A"
                      " AND P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO"
                      " AND NVL(P.CODIGO_FORNECEDOR, O.CODIGO_FORNECEDOR) = O.CODIGO_FORNECEDOR"
                      " AND F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO"
                      " ORDER BY P.DATA_VENCIMENTO, F.DIAS",
                      {{"N", a[0]}, {"A", a[1]}});
                  std::string texto;
                  for (const auto& l : formas.rows) {
                    if (l[0].isNull()) continue;
                    if (!texto.empty()) texto += " / ";
                    texto += l[0].asString();
                  }
                  return texto.empty() ? db::Value() : db::Value(texto);
                });
}

}  // namespace database::routines
