// The database side of a document's cancellation and of undoing a trip CT-e's invoicing:
// KORVA.PKG_KORVA.SET_USUARIO, KORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE, the received value of a
// receivable title and KORVA_FIS.PKG_CTE.DESFATURAR_CTE / DESFATURAR_CTE_ROMANEIO.
// CANCELAR_NFE reverses a note's stock, titles and orders in the real package; the stand-in records
// its seven arguments with the user SET_USUARIO set (KORVA_NFE.CHAMADA_CANCELAR_NFE), marks the note
// cancelled and, like the package, leaves the commit to its caller. A KORVA_NFE.FALHA_PKG_NOTA_FISCAL
// row of 'cancelar_nfe' makes it fail. The two DESFATURAR calls record themselves in
// KORVA_FIS.CHAMADA_DESFATURAR_CTE and commit, as the package does; KORVA_FIS.FALHA_PKG_CTE rows make
// them fail.
#include <map>
#include <mutex>

#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// The user each session last set, as the package keeps it in its own session state.
std::mutex usuariosMutex;
std::map<const db::Session*, std::string>& usuarios() {
  static std::map<const db::Session*, std::string> m;
  return m;
}

db::Value usuarioDe(const db::Session& s) {
  std::lock_guard<std::mutex> l(usuariosMutex);
  auto it = usuarios().find(&s);
  return it == usuarios().end() ? db::Value() : db::Value(it->second);
}

void falhaSePedido(db::Session& s, const char* tabela, const char* coluna, const char* rotina, const db::Value& id) {
  const db::Value falha = s.scalar(std::string("SELECT MAX(MENSAGEM) FROM ") + tabela + " WHERE ROTINA = :R AND (" +
                                       coluna + " IS NULL OR " + coluna + " = :N)",
                                   {{"R", std::string(rotina)}, {"N", id}});
  if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
}

void desfatura(db::Session& s, const char* rotina, const db::Value& viagem, const db::Value& cte) {
  falhaSePedido(s, "KORVA_FIS.FALHA_PKG_CTE", "ID_CTE", rotina, cte);
  s.execute("INSERT INTO KORVA_FIS.CHAMADA_DESFATURAR_CTE (ROTINA, ID_CTE_VIAGEM, ID_CTE, DATA)"
            " VALUES (:R, :V, :C, SYSDATE)",
            {{"R", std::string(rotina)}, {"V", viagem}, {"C", cte}});
  if (s.inTransaction()) s.commit();
}

}  // namespace

void registerCancelamentos() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA.PKG_KORVA.SET_USUARIO", {db::in("P_USUARIO")}, [](db::Session& s, std::vector<db::Value>& a) {
    std::lock_guard<std::mutex> l(usuariosMutex);
    if (a[0].isNull())
      usuarios().erase(&s);
    else
      usuarios()[&s] = a[0].asString();
    return db::Value();
  });
  r.addProcedure("KORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE",
                 {db::in("P_ID_NOTA_FISCAL"), db::in("P_REIMPRIME_NOTA"), db::in("P_JUSTIFICATIVA"),
                  db::in("P_DATA_CANCELAMENTO"), db::in("P_MOTIVO_CANCELAMENTO"), db::in("P_ID_RECEPCAO_FISICA"),
                  db::in("P_SEQUENCIA_PEDIDO_DESTINO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   falhaSePedido(s, "KORVA_NFE.FALHA_PKG_NOTA_FISCAL", "ID_NOTA_FISCAL", "cancelar_nfe", a[0]);
                   s.execute("INSERT INTO KORVA_NFE.CHAMADA_CANCELAR_NFE (ID_NOTA_FISCAL, REIMPRIME_NOTA, JUSTIFICATIVA,"
                             " DATA_CANCELAMENTO, MOTIVO_CANCELAMENTO, ID_RECEPCAO_FISICA, SEQUENCIA_PEDIDO_DESTINO,"
                             " USUARIO) VALUES (:N, :R, :J, :D, :M, :RF, :PD, :U)",
                             {{"N", a[0]}, {"R", a[1]}, {"J", a[2]}, {"D", a[3]}, {"M", a[4]}, {"RF", a[5]},
                              {"PD", a[6]}, {"U", usuarioDe(s)}});
                   s.execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = :D,"
                             " JUSTIFICATIVA_CANCELAMENTO = :J, USUARIO_CANCELAMENTO = USER WHERE ID_NOTA_FISCAL = :N",
                             {{"D", a[3]}, {"J", a[2]}, {"N", a[0]}});
                   return db::Value();
                 });
  // What was received of a title, all its receipts together.
  r.addFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", {db::in("P_SEQUENCIAL_TITULO_RECEBER")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::Value v = s.scalar(
                      "SELECT NVL(VALOR_RECEBIDO, 0) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                      {{"T", a[0]}});
                  return v.isNull() ? db::Value(0.0) : db::Value(v.asDouble());
                });
  r.addProcedure("KORVA_FIS.PKG_CTE.DESFATURAR_CTE", {db::in("P_ID_VIAGEM"), db::in("P_ID_CTE")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   desfatura(s, "desfaturar_cte", a[0], a[1]);
                   return db::Value();
                 });
  r.addProcedure("KORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO", {db::in("P_ID_VIAGEM"), db::in("P_ID_CTE")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   desfatura(s, "desfaturar_cte_romaneio", a[0], a[1]);
                   return db::Value();
                 });
}

}  // namespace database::routines
