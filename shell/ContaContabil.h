#pragma once
// The accounting account of a financial commitment under the unified chart of accounts: the account
// whose number is the commitment's code, of the invoice's company or of a company it is a branch of.
// The header's Q_ContaContabil reads it, and the invoice's save checks what it read.
#include <string>

#include "platform/db/Session.h"

namespace shell {

struct ContaContabil {
    bool encontrada = false;
    db::Value codigo_empenho;
    int possui_centro_custo = 0;
    // The account's cost objects: how many, and the only one when there is exactly one.
    int possui_objeto_custo = 0;
    db::Value codigo_objeto_custo;
    std::string descricao;
    db::Value codigo_conta_contabil;
    db::Value conta;
};

ContaContabil LeContaContabil(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa);

// The header query's text, parameters :codigo_empenho and :codigo_empresa.
extern const char* const kSqlContaContabil;

}  // namespace shell
