#pragma once
// The steps of the save that check and prepare: each reads the screen and refuses the profile's way.
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

// Lowers geraCustoMedio, commits a category typed without leaving its field and takes it as the
// category in use.
void PreparaGravacao(TF_Mapeamento& tela);
// Entry date given and not after today, issue date given and not after today.
void ChecaDatas(TF_Mapeamento& tela);
void ChecaCategoria(TF_Mapeamento& tela);
// An invoice is never stored without a single item: a grid with no row is refused, saying why.
void ChecaItens(TF_Mapeamento& tela);
// A category that demands a purchase order has one listed.
void ChecaOrdemCompra(TF_Mapeamento& tela);
// The current NF-e 4.00 screen's header boxes the category demands: contract, cattle order, report.
void ChecaCaixasCabecalho(TF_Mapeamento& tela);
// The titles' supplier differs from the note's: the user confirms.
void ChecaFornecedorTitulos(TF_Mapeamento& tela);
// The notes a CT-e refers to are entered and closed.
void ChecaNotasReferenciadas(TF_Mapeamento& tela);
void PostaTabelas(TF_Mapeamento& tela);
void OrdenaItens(TF_Mapeamento& tela, bool comAgrupar);
// Every row's PARA codes and CFOP, and the remittance note where the category asks for it.
void ChecaCodigos(TF_Mapeamento& tela);
// The distribution fills of the profile, then the distribution against the items.
void PreparaDistribuicao(TF_Mapeamento& tela);
void ChecaDistribuicao(TF_Mapeamento& tela);
// The titles' total against the document's.
void ChecaTitulos(TF_Mapeamento& tela);

}  // namespace xmlimport::save
