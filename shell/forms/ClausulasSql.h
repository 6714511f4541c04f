#pragma once
// The markers that structure the module's browse and look-up texts, and the title-click sorts that
// rewrite the ordering after them.
#include <string>

#include "platform/data/Query.h"

namespace shell::forms {

inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// "NOME" for NOME, inner double quotes doubled.
std::string AspasCampo(const std::string& campo);
// 'O''B' for O'B: the only way a typed text reaches a text the module builds.
std::string LiteralTexto(const std::string& texto);
std::string Trim(const std::string& s);
std::string Maiusculas(const std::string& s);
std::string Minusculas(const std::string& s);
bool ContemSemCaixa(const std::string& texto, const std::string& trecho);

// The whole-text sort: the old ordering cut from the first ORDER BY marker (or the text wrapped as
// "SELECT * FROM (...) X"), then the marker line and "ORDER BY " + the quoted field. With
// `alternaDirecao` a second sort on the same field reverses the direction.
void OrdenaTextoSql(data::Query& query, const std::string& campo, bool alternaDirecao);

// The line sort of the later bases: from the last ORDER BY marker line on the old ordering goes;
// `whereSemOrderBy` adds the WHERE marker whenever no ORDER BY line came off, else only when the
// text holds none.
void OrdenaLinhasSql(data::Query& query, const std::string& campo, bool whereSemOrderBy);
// The same with a direction ("ASC" or "DESC") after the quoted field.
void OrdenaLinhasSql(data::Query& query, const std::string& campo, bool whereSemOrderBy, const std::string& direcao);

// Index of the last line holding the text; -1 when none.
int UltimaLinhaCom(const data::Strings& linhas, const std::string& texto);

}  // namespace shell::forms
