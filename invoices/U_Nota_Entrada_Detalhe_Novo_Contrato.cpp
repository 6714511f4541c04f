// The header's links to what the financial modules already hold: the instalment of an expense
// contract the invoice settles, and the purchase and sales commission closings it pays.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

namespace invoices {

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosContrato() {}

}  // namespace invoices
