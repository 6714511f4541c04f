// The purchase- and transfer-order routines an incoming invoice's save calls:
// KORVA_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA (the delivered orders' balances) and
// KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA (the transfer orders' box
// quantities). The stand-in keeps no order balances: each call is recorded in
// KORVA_MAT.ROTINA_NOTA_CHAMADA, and a KORVA_MAT.ROTINA_NOTA_FALHA row of the routine makes it raise.
#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
void registraChamada(const char* nome) {
  const std::string rotina = nome;
  db::Routines::global().addProcedure(
      rotina, {db::in("P_SEQUENCIAL_NOTA_ENTRADA")}, [rotina](db::Session& s, std::vector<db::Value>& a) {
        const db::Value falha =
            s.scalar("SELECT MAX(MENSAGEM) FROM KORVA_MAT.ROTINA_NOTA_FALHA WHERE UPPER(ROTINA) = :R", {{"R", rotina}});
        if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
        s.execute("INSERT INTO KORVA_MAT.ROTINA_NOTA_CHAMADA (ROTINA, SEQUENCIAL_NOTA_ENTRADA) VALUES (:R, :N)",
                  {{"R", rotina}, {"N", a[0]}});
        return db::Value();
      });
}
}  // namespace

void registerOrdensNotaEntrada() {
  registraChamada("KORVA_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA");
  registraChamada("KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA");
}

}  // namespace database::routines
