// KORVA_VEN.PKG_ITEM_PEDIDO_LOTE: the order item's expedited quantity from its boxes, and the box's
// reception consistency (recorded only); KORVA_MAT.COMPOSICAO_VIRTUAL: the material's virtual
// composition flag.
#include "database/routines/PkgItemPedidoLote.h"

#include <mutex>

#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
// The mutex guards both the list and falha, so each access takes it first; a falha of 0 means that
// no failure is set.
struct Registro {
  std::mutex m;
  std::vector<ChamadaRotina> chamadas;
  double falha = 0;
};
// The single instance is built on first use, which C++ makes thread-safe, and is shared by all
// sessions of the process.
Registro& registro() {
  static Registro r;
  return r;
}
}  // namespace

// Returns a copy taken under the lock, so later calls do not change what the caller holds.
std::vector<ChamadaRotina> chamadasRegistradas() {
  std::lock_guard l(registro().m);
  return registro().chamadas;
}

// Also cancels a failure set through falhaConsistenciaDaCaixa.
void limpaChamadasRegistradas() {
  std::lock_guard l(registro().m);
  registro().chamadas.clear();
  registro().falha = 0;
}

void registraChamada(const std::string& rotina, const std::string& lado, double chave) {
  std::lock_guard l(registro().m);
  // The host runs for days: the record keeps the latest calls only.
  auto& chamadas = registro().chamadas;
  // Dropping half at once keeps the shifting of the vector rare: at 4096 entries the oldest 2048
  // go, and the new call becomes number 2049.
  if (chamadas.size() >= 4096) chamadas.erase(chamadas.begin(), chamadas.begin() + 2048);
  chamadas.push_back({rotina, lado, chave});
}

// The failure is not used up by the first hit: each consistency call for this key fails until
// another key replaces it or the record is cleared. Passing 0 turns it off.
void falhaConsistenciaDaCaixa(double idItemPedidoLote) {
  std::lock_guard l(registro().m);
  registro().falha = idItemPedidoLote;
}

void registerPkgItemPedidoLote() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", {db::in("P_SEQUENCIAL_ITEM_PEDIDO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   registraChamada("ATUALIZA_ITEM_PEDIDO", s.activeLink(), a[0].asDouble());
                   // The total is summed afresh instead of adjusted, so repeating the call is
                   // harmless, and an item without boxes gets 0.
                   s.execute(
                       "UPDATE KORVA_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO ="
                       " (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L"
                       " WHERE L.SEQUENCIAL_ITEM_PEDIDO = :I) WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
                       {{"I", a[0]}});
                   return db::Value();
                 });
  r.addProcedure("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", {db::in("P_ID_ITEM_PEDIDO_LOTE")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   double falha;
                   {
                     // The lock must end with this block: registraChamada takes the same
                     // non-recursive mutex below.
                     std::lock_guard l(registro().m);
                     falha = registro().falha;
                   }
                   // Thrown before the call is recorded, so a forced failure leaves no entry; a
                   // NULL key never matches.
                   if (falha != 0 && !a[0].isNull() && a[0].asDouble() == falha)
                     throw db::Error(20001, "ORA-20001: Falha ao atualizar a consistência da caixa");
                   registraChamada("ATUALIZA_CONSIST_ITEM_RECEPCAO", s.activeLink(), a[0].isNull() ? 0 : a[0].asDouble());
                   return db::Value();
                 });
  r.addFunction("KORVA_MAT.COMPOSICAO_VIRTUAL", {db::in("P_CODIGO_MATERIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  // MAX yields one row even for an unknown material, and NVL then turns its NULL
                  // into 0.
                  return db::Value(s.scalar("SELECT NVL(MAX(COMPOSICAO_VIRTUAL), 0) FROM KORVA_MAT.MATERIAL"
                                            " WHERE CODIGO_MATERIAL = :M",
                                            {{"M", a[0]}})
                                       .asInt());
                });
}

}  // namespace database::routines
