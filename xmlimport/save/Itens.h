#pragma once
// The item steps of the save (the slot kPassoItens): the supplier-product links, the merge of the grid
// rows into the items of RxMemoryDataAux, the unit conversions and codes the save learns, and one
// KORVA_MAT.ITEM_ENTRADA row per item with its taxes and credits. Everything runs inside the save's
// transaction; any failure rolls the whole document back.
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

// Registers the item steps of V3N, V3, V2N and V2 in the slot kPassoItens; the save's registration
// calls it.
void RegistraItens();

// The whole slot: links, merge, learned conversions and codes, item rows, in that order.
void GravaItens(TF_Mapeamento& tela);

// Each supplier product code with a digit becomes (or updates) the link of the supplier and the own
// material in KORVA_MAT.MATERIAL_FORNECEDOR.
void AprendeMateriaisFornecedor(TF_Mapeamento& tela);
// The grid rows, sorted by material and mark, folded into one RxMemoryDataAux row per item (material,
// and on the NF-e 4.00 screens the outgoing note); sets tela.ultimoAlmoxarifado.
void MesclaItens(TF_Mapeamento& tela);
// Per grid row: the unit conversion, and for an unmarked row the CFOP and CST pairs of the category.
void AprendeConversoesECodigos(TF_Mapeamento& tela);
// One KORVA_MAT.ITEM_ENTRADA row per RxMemoryDataAux row, under tela.SequencialNotaEntrada.
void GravaItensEntrada(TF_Mapeamento& tela);

// An amount rounded to the cent, a half going to the even cent.
double CentavoPar(double valor);

}  // namespace xmlimport::save
