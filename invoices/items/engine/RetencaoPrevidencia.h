#pragma once
// The social-security retention of an item: the principal retention (base times rate) and the
// additional one (the special-retirement bases of 15, 20 and 25 years with their rates), computed by
// the database package, and the totals less the subcontractors' retention and the amounts not withheld
// because of legal processes. Shared by the item forms of both generations.
#include "invoices/items/engine/LinhaImposto.h"

namespace invoices::motor {

struct RetencaoApurada {
    double principal = 0, adicional = 0;
};

// KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA on the item's bases and rates (Null as 0).
RetencaoApurada ApuraRetencaoPrevidencia(const Linha& item);

// PREV_TOTAL_PRINCIPAL, PREV_TOTAL_ADICIONAL and PREV_TOTAL_GERAL, unrounded; a total may be negative.
void TotalizaRetencaoPrevidencia(Linha& item);

// The computed retentions into a row in edit or insert, each only while not released, then the totals.
void CalculaRetencaoPrevidencia(Linha& item, bool principalLiberada, bool adicionalLiberada);

// The base a checked contribution box proposes for an empty base: goods and accessory expenses, less
// the note's discount unless the discount is not considered in the taxes.
double BaseRetencaoProposta(const Linha& item, bool naoConsideraDesconto);

}  // namespace invoices::motor
