#pragma once
// The statements of the payable-title browse: the list with its switchable conditions, the update
// object's insert and modify, and the browse's small queries.
#include <string>
#include <vector>

namespace payables::sql {

// The list of titles; every condition block is on in this text.
const std::string& ListaTituloPagar();
// The names of the list's condition blocks, in the order they are switched.
const std::vector<std::string>& CriteriosLista();
const std::string& InsereTituloPagar();
const std::string& ModificaTituloPagar();
// The title columns the list reads straight from the table, from the key to OBSERVACAO_PAGFOR.
const std::vector<std::string>& ColunasTituloGravadas();

}  // namespace payables::sql
