#pragma once
// Named macro blocks inside SQL texts. Active: "/*N(I)*/ sql /*N(F)*/". Inactive: "/*N(R) sql N(R)*/",
// one comment, with every ":" of the block doubled so the parameter parser does not see them.
#include <string>
#include <vector>

namespace shell {

// Switches the named blocks of Sql to active (Ativar) or inactive, name by name in order. A block
// already in the wanted form stays as it is; a name whose first close marker stands before its first
// open marker is left untouched.
std::string AplicaMacrosTexto(const std::string& Sql, const std::vector<std::string>& Nomes, bool Ativar);

}  // namespace shell
