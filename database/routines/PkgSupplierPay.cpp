// KORVA_VEN.PKG_SUPPLIER_PAY: the conversation with the receivables service Supplier Pay. The
// stand-in holds no service: each procedure records its call in KORVA_VEN.SUPPLIER_PAY_CHAMADA and
// raises the message of a matching KORVA_VEN.SUPPLIER_PAY_FALHA row (a null note fails every note);
// cancelarfaturamento also stamps the note's Supplier Pay cancellation date, as the package does.
#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
void chamada(db::Session& s, const std::string& rotina, const db::Value& nota) {
  const db::Value falha = s.scalar(
      "SELECT MAX(MENSAGEM) FROM KORVA_VEN.SUPPLIER_PAY_FALHA WHERE ROTINA = :R"
      " AND (ID_NOTA_FISCAL IS NULL OR ID_NOTA_FISCAL = :N)",
      {{"R", rotina}, {"N", nota}});
  if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
  s.execute("INSERT INTO KORVA_VEN.SUPPLIER_PAY_CHAMADA (ID_NOTA_FISCAL, ROTINA, DATA) VALUES (:N, :R, SYSDATE)",
            {{"N", nota}, {"R", rotina}});
}
}  // namespace

void registerPkgSupplierPay() {
  auto& r = db::Routines::global();
  for (const char* rotina : {"revalidarpreautorizacao", "enviarfaturamento", "solicitarboletos"}) {
    const std::string nome = rotina;
    r.addProcedure("KORVA_VEN.PKG_SUPPLIER_PAY." + std::string(rotina), {db::in("P_ID_NOTA_FISCAL")},
                   [nome](db::Session& s, std::vector<db::Value>& a) {
                     chamada(s, nome, a[0]);
                     return db::Value();
                   });
  }
  r.addProcedure("KORVA_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO", {db::in("P_ID_NOTA_FISCAL")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   chamada(s, "cancelarfaturamento", a[0]);
                   s.execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SUPPLIER_PAY_DATA_CANCELADA = SYSDATE"
                             " WHERE ID_NOTA_FISCAL = :N",
                             {{"N", a[0]}});
                   return db::Value();
                 });
}

}  // namespace database::routines
