#pragma once
// How deep a statement may nest. The rewrite and the block parser walk nested groups and blocks
// recursively; a text nested beyond any real statement is refused before it reaches them, so that
// it ends in an error instead of running the stack out.
#include <string_view>
#include <vector>

#include "platform/db/Lexer.h"

namespace db::sql {

constexpr int kMaxNesting = 500;

// Throws db::Error (ORA-00900) naming the limit when parentheses nest deeper than kMaxNesting.
void checkNesting(const std::vector<Token>& tokens, std::string_view original);
// Throws db::Error when a parenthesis of a statement has no partner, as Oracle refuses it: ORA-00907
// for one left open, ORA-00933 for a closing one with none open before it. The steps of the rewrite
// jump from a parenthesis to its partner, so a statement reaches them only balanced.
void checkParentheses(const std::vector<Token>& tokens, std::string_view original);
[[noreturn]] void tooDeep(std::string_view what, std::string_view original);

}  // namespace db::sql
