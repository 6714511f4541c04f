// What the incoming invoice's import reads of a supplier's advance title: the part already
// compensated and the part the supplier reimbursed through receivable titles.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgAdiantamentoFornecedor() {
  auto& r = db::Routines::global();
  // The compensations recorded against the title; 0 when none (or for an unknown title).
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO", {db::in("P_SEQUENCIAL_TITULO_PAGAR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar("SELECT NVL(SUM(VALOR_COMPENSADO), 0) FROM KORVA_FIN.COMPENSACAO_ADIANTAMENTO"
                                  " WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                                  {{"T", a[0]}});
                });
  // The face value of the receivable titles that reimburse the advance; 0 when none.
  r.addFunction("KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO", {db::in("P_ID_ADIANTAMENTO_FORNECEDOR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar("SELECT NVL(SUM(R.VALOR), 0) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO A,"
                                  " KORVA_FIN.TITULO_RECEBER R"
                                  " WHERE A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                                  " AND A.ID_ADIANTAMENTO_FORNECEDOR = :A",
                                  {{"A", a[0]}});
                });
}

}  // namespace database::routines
