#pragma once
// The banks' collection files, as the bank classes of 341, 653 and 104 publish them.
#include <string>
#include <vector>

#include "bankslips/files/Cobranca.h"

namespace bankslips::arquivos {

// CNAB400 of 341 and 653: one body, told apart by the bank's code and the name its messages give.
bool GerarRemessaCnab400Itau(TgbCobranca& ACobranca, std::vector<std::string>& Remessa, const std::string& Codigo,
                             const std::string& Nome);
bool LerRetornoCnab400Itau(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno, const std::string& Codigo,
                           const std::string& Nome);

// Bank 104: CNAB240 or CNAB400 by the file's layout; the reader by the first line's length.
bool GerarRemessa104(TgbCobranca& ACobranca, std::vector<std::string>& Remessa);
bool LerRetorno104(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno);

}  // namespace bankslips::arquivos
