#pragma once
// The ledger-account rules of a payable title's cost row: which accounts ("empenhos") and cost objects
// the user may pick for the title's company, under the unified chart of accounts or by the user's
// own accounts, what the account's ledger data does to the row's cost object, and the ledger
// account a row is booked to. The cost form and the detail form's row checks both use them.
#include <string>

#include "platform/db/Session.h"
#include "shell/ContaContabil.h"

namespace payables::regras_conta {

// The accounts offered by the look-up (two columns, the description and the code) for the company,
// as the statement of the look-up dialog (the company is written into the text as a number).
std::string SqlPesquisaContas(bool unificado, double empresa);
// The same restricted to one account: parameters :codigo_empresa and :codigo_empenho.
std::string SqlConfereConta(bool unificado);

// The cost objects offered for the row's account (columns "Descrição" and "Código"): the user's
// active objects; by the user's accounts also linked to the account for the company; with the
// unified chart and more than one object linked to the account's ledger account, linked to that
// ledger account whose number is the row's account.
std::string SqlPesquisaObjetos(bool unificado, bool vinculoContabil, double empenho, double empresa, double contaContabil);
// The same restricted to one object: parameters :objeto_custo and, as the mode needs them,
// :codigo_empenho, :codigo_empresa, :codigo_conta.
std::string SqlConfereObjeto(bool unificado, bool vinculoContabil);
db::Params ParametrosConfereObjeto(bool unificado, bool vinculoContabil, const db::Value& objeto, const db::Value& empenho,
                                   const db::Value& empresa, const db::Value& contaContabil);

// What the account's ledger data does to the row's cost object.
enum class AcaoObjeto {
    Preenche,  // a cost centre and exactly one object: the row takes it, the field is locked
    Libera,    // a cost centre and another number of objects: the field is free (a locked row stays)
    Limpa,     // no cost centre, or no ledger account: the row's object is cleared, the field locked
};
AcaoObjeto DecideObjeto(const shell::ContaContabil& conta);

// "CONTA - DESCRICAO" of the ledger account the row is booked to (KORVA_FIN.PROCURA_CONTA_EMPENHO of
// the account, the company and the cost object); empty when there is none.
std::string RotuloContaContabil(db::Session& s, const db::Value& empenho, const db::Value& empresa, const db::Value& objeto);

// The account's description as the cost row shows it: "(code) description".
std::string DescricaoConta(const db::Value& empenho);

}  // namespace payables::regras_conta
