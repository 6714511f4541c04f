#pragma once
// The criteria table of the later filter builder (connector, column, operator, one or two values)
// and its translation into WHERE lines. Every value reaches the database as a bound parameter; a
// value that would change the statement's shape is refused.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/Query.h"

namespace shell::forms {

// The criteria query: opens empty, its rows live only in the client cache.
void PreparaQueryCriterio(data::Query& q, data::UpdateSQL& upd);

struct BindCriterio {
    std::string nome;
    data::Variant valor;
};

struct LinhasCriterio {
    std::vector<std::string> linhas;  // "/* Clausula WHERE */", "WHERE ", one line per row
    std::vector<BindCriterio> binds;
    int criterios = 0;
};

// A date the user typed that is no date.
class DataInvalida : public std::runtime_error {
public:
    DataInvalida() : std::runtime_error("Data Inválida!") {}
};
// A row that cannot become a criterion without changing the statement.
class CriterioInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks the criteria rows from the first; columns are typed by the filtered query's fields.
LinhasCriterio MontaCriterios(data::DataSet& criterios, const data::DataSet& filtrada);

// Copies every row by position: the target is closed and opened again (which empties it) first.
void CopiaCriterios(data::DataSet& origem, data::Query& destino);

}  // namespace shell::forms
