#pragma once
// The bank register's rules (KORVA_FIN.BANCO with its statement-history mappings and financial
// products) as routines its browse form, record form and dialogs call.
#include <string>

#include "platform/data/DataSet.h"
#include "platform/ui/Control.h"

namespace payables {

// A new bank: "CNAB 240", first remittance 1, cheque positions 0, four year digits, "BOM PARA ", slip
// numbering "B" and "T", not a correspondent.
void NovoBanco(data::DataSet& banco);
// Before a bank is posted: a first remittance number below 1, or none, becomes 1.
void BancoAntesDeGravar(data::DataSet& banco);
// Whether any checking account of the bank's agencies has a homologated slip (directly or as the
// correspondent account of one that has).
bool ExisteHomologacaoBoletoBanco(double codigoBanco);
// Code and name editable (window colour) or read-only (menu colour); the correspondent box enabled.
void HabilitaIdentificacaoBanco(ui::Control& codigo, ui::Control& nome, ui::Control& correspondente, bool habilita);
// Leaving "Banco": the stored name and page of that code (both cleared for a new code).
void SaidaCodigoBanco(data::DataSet& banco);

// A statement mapping: defaults of a new one, the check before post.
void NovoHistoricoConciliacao(data::DataSet& historico, double codigoBanco);
void HistoricoConciliacaoAntesDeGravar(data::DataSet& historico);
// Leaving a history code of a mapping: 'C' for the credit code, 'D' for the debit code. An unknown
// history or one of the other species type shows its message and aborts silently; the description
// is written to DESC_HIST_CRE or DESC_HIST_DEB.
void SaidaHistoricoBancario(data::DataSet& historico, char tipo);

// The products the bank does not offer yet, for the look-up.
std::string SqlProdutosDisponiveis(double codigoBanco);

}  // namespace payables
