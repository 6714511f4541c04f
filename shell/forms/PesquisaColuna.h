#pragma once
// The column search of the later look-up dialogs: the previous search removed between the markers,
// then one WHERE line on the chosen column with the chosen operator. The typed value goes to the
// database as a bound parameter.
#include <string>
#include <vector>

#include "platform/data/Query.h"

namespace shell::forms {

enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// Operators by their caption: "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>".
struct Pesquisa {
    std::string coluna;
    std::string operador;
    std::string valor;
    ModoCaixa caixa = ModoCaixa::Maiusculas;
};

// Rewrites the query's lines for the search (closing it) and binds the value; extra lines go after
// the WHERE line. Raises std::invalid_argument for an unknown operator.
void AplicaPesquisa(data::Query& q, const Pesquisa& p, const std::vector<std::string>& extras = {});

}  // namespace shell::forms
