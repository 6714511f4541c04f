#pragma once
// The rules of a cost line's ledger account, shared by the cost forms of the module (the incoming
// invoice item's cost line and the payable title's cost form): which accounts a line may take under
// each chart mode, what the account's ledger data do to the line's cost object, which cost objects an
// account accepts, and the rule an account must meet when the line is saved.
//
// A form runs `AplicaContaContabil` with its own `PoliticaLinhaCusto`: the rule decides (fill, free or
// clear the cost object), the policy writes the form's row and sets its controls, so that each form
// keeps its own exceptions (a payable row of origin "A" keeps its controls as they are).
//
// The statements bind their values: :CODIGO_EMPRESA (the company), and where named
// :SEQUENCIAL_NOTA_ENTRADA (the invoice), :CODIGO_MATERIAL (the item's material), :EMPENHO (the typed
// account), :CODIGO_OBJETO_CUSTO; the look-ups filter with ":wordsearch" on the description.
#include <string>

#include "platform/db/Session.h"
#include "shell/ContaContabil.h"

namespace shell {

// What the account's ledger data do to the line's cost object.
enum class ObjetoDaConta {
    Preenche,  // a cost centre with exactly one linked cost object: that object, locked
    Livre,     // a cost centre: the user chooses
    Limpa,     // no cost centre (or no ledger account): no cost object, locked
};
ObjetoDaConta DecideObjetoDaConta(const ContaContabil& conta);

class PoliticaLinhaCusto {
public:
    virtual ~PoliticaLinhaCusto() = default;
    // Puts the line into editing when it is in neither edit nor insert state.
    virtual void EditaLinha() = 0;
    // The account's only cost object (code and description) into the line, its controls locked.
    virtual void PreencheObjeto(const ContaContabil& conta) = 0;
    virtual void LiberaObjeto() = 0;
    // The line's cost object and its description cleared, the controls locked.
    virtual void LimpaObjeto() = 0;
};

// `verifica_conta_contabil`: reads the account's ledger data for the company, puts the line into
// editing and lets the policy fill, free or clear its cost object.
ContaContabil AplicaContaContabil(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa,
                                  PoliticaLinhaCusto& politica);

// Which accounts a line may take.
enum class ModoConta {
    AplicacaoDireta,  // the accounts of the item material's group (invoice items only)
    PlanoUnificado,   // financial accounts with a leaf ledger account of the company
    Empenho,          // financial commitments of the company linked to a cost object of the user
};
struct OpcoesConta {
    ModoConta modo = ModoConta::Empenho;
    // The look-up (word search, group type required in every mode) or the check of a typed :EMPENHO.
    bool pesquisa = false;
    // Invoice items: the ledger account must carry the account's group (unified chart), and the
    // invoice's referenced kind restricts the accounts (1: the cost accounts of its related invoices,
    // 2: the stock-expense account of the material's group for the company).
    bool grupoDaContaContabil = true;
    int referenciada = 0;
};
// Two columns, "Descrição" and "Conta Contábil" ("Código Empenho" for commitments).
std::string SqlContas(const OpcoesConta& opcoes);

// The rule an account must meet when a line is saved under the unified chart: an active financial
// account of group type "D" or "I" with a leaf ledger account of the company (or of the company whose
// branch it is) carrying the same group, restricted by the referenced kind as above.
bool ContaValidaParaGravar(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa,
                           int referenciada, const db::Value& sequencial_nota_entrada, const db::Value& codigo_material);

// An account whose ledger account has linked cost objects accepts only an active one of them; an
// account without links accepts any.
bool ObjetoPermitidoParaConta(db::Session& s, const ContaContabil& conta, const db::Value& codigo_objeto_custo);

inline constexpr const char* kMsgObjetoNaoPermitidoConta =
    "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
inline constexpr const char* kMsgContaInvalidaGravar =
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
    "configurá-la no cadastro de Plano de Contas! ";

}  // namespace shell
