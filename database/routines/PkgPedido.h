#pragma once
namespace database::routines {

// KORVA_VEN.PKG_PEDIDO: the card checkout's pre-authorised amount and the payment-link notice.
void registerPkgPedido();

}  // namespace database::routines
