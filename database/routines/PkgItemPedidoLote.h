#pragma once
// KORVA_VEN.PKG_ITEM_PEDIDO_LOTE and KORVA_MAT.COMPOSICAO_VIRTUAL as the box transfers call them.
// The stand-in keeps every call of the package and of the replication switch, in call order, with
// the side it ran at ("" for the session's own database, else the link's name), so that tests can
// follow a transfer across both databases (the latest few thousand calls are kept).
#include <string>
#include <vector>

namespace database::routines {

struct ChamadaRotina {
  std::string rotina;  // ATUALIZA_ITEM_PEDIDO, ATUALIZA_CONSIST_ITEM_RECEPCAO, ENABLE_/DISABLE_REPLICATION_MODE
  std::string lado;    // "" local, else the database link
  double chave = 0;    // the item or box the call was for (0 for the replication switch)
};

std::vector<ChamadaRotina> chamadasRegistradas();
void limpaChamadasRegistradas();
void registraChamada(const std::string& rotina, const std::string& lado, double chave);
// The box whose consistency refresh raises ORA-20001 (a failing move); 0 for none.
void falhaConsistenciaDaCaixa(double idItemPedidoLote);

}  // namespace database::routines
