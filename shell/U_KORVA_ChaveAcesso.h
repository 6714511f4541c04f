#pragma once
// Check of a typed NF-e access key against the invoice data typed beside it.
#include <string>

#include "shell/Rotinas.h"

namespace shell {

// Mensagem is empty when the key agrees; otherwise it holds the failed checks, each line ended by
// CR LF. CNPJ empty stops after the check digit; CNPJ2 may be empty. Non-digit key parts raise
// ErroConversao.
void ValidaChaveAcesso(const std::string& Chave, int UF, const std::string& CNPJ, TDateTime DataEmissao,
                       int Modelo, int Serie, int Numero, const std::string& CNPJ2,
                       std::string& Mensagem);

}  // namespace shell
