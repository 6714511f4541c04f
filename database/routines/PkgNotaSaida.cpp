// KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO: takes back the invoicing of one order of a shipment.
// The real package reverses the note's stock, order and accounting effects; the stand-in records the
// call (KORVA_VEN.CHAMADA_DESFAZER_FATURAMENTO) and, like the package, leaves the commit to its caller,
// whose transaction holds one note. A KORVA_VEN.FALHA_PKG_NOTA_SAIDA row of 'desfazer_faturamento' for
// the order (or for every order) makes it raise.
#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgNotaSaida() {
  db::Routines::global().addProcedure(
      "KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", {db::in("P_SEQUENCIAL_ROMANEIO"), db::in("P_SEQUENCIAL_PEDIDO")},
      [](db::Session& s, std::vector<db::Value>& a) {
        const db::Value falha = s.scalar(
            "SELECT MAX(MENSAGEM) FROM KORVA_VEN.FALHA_PKG_NOTA_SAIDA WHERE ROTINA = 'desfazer_faturamento'"
            " AND (SEQUENCIAL_PEDIDO IS NULL OR SEQUENCIAL_PEDIDO = :P)",
            {{"P", a[1]}});
        if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
        s.execute("INSERT INTO KORVA_VEN.CHAMADA_DESFAZER_FATURAMENTO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, DATA)"
                  " VALUES (:R, :P, SYSDATE)",
                  {{"R", a[0]}, {"P", a[1]}});
        return db::Value();
      });
}

}  // namespace database::routines
