#pragma once
// The last steps of the save: the cost objects and delivered purchase orders (slot kPassoCustos), the
// payable titles with their costs and approval (kPassoTitulos), the transfer orders' box quantities
// (kPassoAntesCommit) and, after the commit, the completion of the current screens (kPassoConclusao).
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

// Registers the steps above for V3N, V3, V2N and V2; the save's registration calls it.
void RegistraConclusao();

// One KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA row per distribution row; a row without a stock room takes
// tela.ultimoAlmoxarifado.
void GravaObjetosCusto(TF_Mapeamento& tela);
// The listed orders that exist, each delivered by the invoice (KORVA_MAT.ORDEM_COMPRA_ENTREGUE), with
// the orders' balances lowered when the entry date comes before the configured start of the lowering.
void GravaOrdensEntregues(TF_Mapeamento& tela);
void GravaCustos(TF_Mapeamento& tela);

// The company the titles are collected at: the user's KORVA_FIN.PARAMETRO_LOCAL_COBRANCA row, on the
// other screens than the current NF-e 4.00 one else the financial parameters' local company, else
// the company itself.
double EmpresaLocalTitulos(TF_Mapeamento& tela);
// The titles of RxMTitulos in due-date order, numbered NumeroNota-1, -2, ...; an advance row of the
// current NF-e 4.00 screen links the existing title instead. Each title then gets its costs and, when
// approved, its approval.
void GravaTitulos(TF_Mapeamento& tela);
// The transfer orders' box quantities of the invoice (KORVA_PCP package), last inside the transaction.
void AtualizaCaixasTransferencia(TF_Mapeamento& tela);

// After the commit: the current NF-e 4.00 screen refreshes the list on the new invoice, stores the
// XML, closes the invoice, tells the user, opens the header on it and closes; the current NF-e 3.10
// screen reopens the list and header on it, tells the user and opens it through the list.
void ConcluiV3N(TF_Mapeamento& tela);
void ConcluiV2N(TF_Mapeamento& tela);
// With a tax credit granted, each item of the saved invoice gets its unit value recomputed by the item
// form (the list and its header open on that invoice); nothing without them. The current NF-e 3.10
// screen works through the current list, the first-generation screens through the first-generation
// list, which afterwards shows its own selection again.
void AtualizaDadosCustoMedioUnitario(TF_Mapeamento& tela, double SQ_NotaEntrada);
void AtualizaTelasAposImportacao(TF_Mapeamento& tela, double SequencialNotaEntrada);

}  // namespace xmlimport::save
