#pragma once
// The structural steps of the rewrite, each over the token list of one statement.
#include <string_view>
#include <vector>

#include "platform/db/Lexer.h"
#include "platform/db/Rewrite.h"

namespace db::sql {

// The first token after i that is not blank; tokens.size() when there is none.
inline size_t nextSig(const std::vector<Token>& t, size_t i) {
  for (++i; i < t.size(); ++i)
    if (!t[i].blank()) return i;
  return t.size();
}

// A schema-qualified table without an alias takes its bare name as alias, as Oracle knows it.
void aliasBareTables(std::vector<Token>& tokens);
// (+) outer joins become LEFT JOINs; ROWNUM limits become LIMIT (before ORDER BY, as Oracle applies
// them) and ROWNUM values become row numbers.
void rewriteSelects(std::vector<Token>& tokens, std::string_view original);
// a || b || c -> zv_concat(a, b, c): Oracle's concatenation skips NULLs and writes numbers its way.
void rewriteConcat(std::vector<Token>& tokens, std::string_view original);
// Columns read into TO_CHAR(x) and || carry the tables they may come from, so that a DATE column
// writes itself as a date (zv_date_col); binds compared with a column are noted in dateBinds.
void markDateColumns(std::vector<Token>& tokens, std::vector<DateBind>* dateBinds = nullptr);
// A plain number compared with a text literal or a bind: the other side read through TO_NUMBER.
void convertNumericComparisons(std::vector<Token>& tokens);

// Aliases after UPDATE/DELETE tables and qualified SET columns, as SQLite wants them.
void rewriteDml(std::vector<Token>& tokens);

[[noreturn]] void unsupported(std::string_view construct, std::string_view original);

}  // namespace db::sql
