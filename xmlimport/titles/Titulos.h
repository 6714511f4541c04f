#pragma once
// The "Títulos a Pagar" grid of the mapping screens and the header boxes of the current NF-e 4.00
// screen.
//
// Titles: for a CT-e every committed category builds the titles again, from the carrier's instalment
// rules (closed to the user) or from the CT-e's billing group (open); a CT-e's titles can be added and
// deleted by hand; each title's supplier is checked and named whenever it changes. An NF-e keeps the
// titles its load made.
//
// Header boxes (current NF-e 4.00 screen): the occurrence reports of a customer's return, the cattle
// purchase orders and the expense-contract instalment the invoice is tied to, shown or hidden by the
// committed category, and the return's financial rule.
//
// RegistraTitulos binds all of it to the five profiles' handler names; the area's entry calls it.
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::titles {

void RegistraTitulos();

// ---- titles ----------------------------------------------------------------------------------

// Rebuilds a CT-e's titles for the category in the edit; nothing for an NF-e.
void geraTitulosAutomaticos(engine::TF_Mapeamento& tela);
// The buttons that add and delete titles by hand and the grid's pop-up items that press them, enabled
// or disabled together (disabled over the carrier's closed titles).
void LiberaBotoesTitulos(engine::TF_Mapeamento& tela, bool livre);
// CT-e only: a title of value 0 numbered "0", due on the issue date, of the issuer.
void sbInserirTituloClick(engine::TF_Mapeamento& tela);
// CT-e only: deletes the current title, when there is one.
void sbExcluirTituloClick(engine::TF_Mapeamento& tela);
// The supplier look-up of the current title (the grid's kind 6).
void pesquisaFornecedorTitulo(engine::TF_Mapeamento& tela);
// The current title's supplier is looked up and its name shown; an unknown code is refused the
// profile's way and the name stays as it was. Run by a referenced document's change (doTitulo false)
// it leaves a title whose name is already that supplier's as it is.
void RxMTitulosfornecedorChange(engine::TF_Mapeamento& tela, bool doTitulo = true);
// The sum of the advance titles' values.
double totalAdiantamentos(engine::TF_Mapeamento& tela);

// ---- header boxes ------------------------------------------------------------------------------

void btnAdicionaBOClick(engine::TF_Mapeamento& tela);
void btnExcluiBOClick(engine::TF_Mapeamento& tela);
void btnAdicionaOcAnimaisClick(engine::TF_Mapeamento& tela);
void btnExcluiOcAnimaisClick(engine::TF_Mapeamento& tela);
void btnContratoClick(engine::TF_Mapeamento& tela);
void edtContratoExit(engine::TF_Mapeamento& tela);
void btnParcelaClick(engine::TF_Mapeamento& tela);
void edtParcelaExit(engine::TF_Mapeamento& tela);
void edtDataVencimentoExit(engine::TF_Mapeamento& tela);

// Empties what the header boxes hold and lowers the three category flags.
void limpaDadosCategoria(engine::TF_Mapeamento& tela);
// Shows the boxes the committed category asks for.
void configuraPaineisCategoria(engine::TF_Mapeamento& tela);
// The new financial rule of returns applies: the configured start day is set and the entry date is
// on or after it (whole days).
bool usaRegraFinanceiraDevolucao(engine::TF_Mapeamento& tela);
inline bool novaDevolucaoFinanceira(engine::TF_Mapeamento& tela) { return usaRegraFinanceiraDevolucao(tela); }
// An occurrence report linked to the note belongs to a sales order paid by card (charge kind "CT").
bool boletimComPedidoCartao(double SequencialNotaEntrada);
inline bool BOPedidoVendaCartao(double SequencialNotaEntrada) { return boletimComPedidoCartao(SequencialNotaEntrada); }
// The financial rule the box shows: "R", "C" or "" when none is chosen.
std::string RegraFinanceiraEscolhida(const engine::TF_Mapeamento& tela);

inline constexpr const char* kFornecedorNaoExiste = "Fornecedor não existe!";
inline constexpr const char* kClienteNaoEncontrado = "Cliente não encontrado! ";
inline constexpr const char* kBoSemItens =
    "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ";
inline constexpr const char* kConfirmaExclusao = "Confirma exclusão do registro selecionado?";
inline constexpr const char* kInformeFornecedor = "É necessário informar o fornecedor!";
inline constexpr const char* kContratoAntesParcela = "É necessário informar o contrato antes de pesquisar a parcela!";
inline constexpr const char* kInformeContrato = "É necessário informar o contrato!";
inline constexpr const char* kVencimentoAntesEntrada =
    "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do "
    "contrato!";

}  // namespace xmlimport::titles
