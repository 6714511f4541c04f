/*
 * Two passes over a statement's tokens count open parentheses: one refuses excess depth, the other
 * a parenthesis without a partner. Both throw with the original statement attached.
 */
#include "platform/db/Nesting.h"

#include <string>

#include "platform/db/Error.h"

namespace db::sql {

void tooDeep(std::string_view what, std::string_view original) {
  throw Error::oracle(ora::InvalidSql,
                      std::string(what) + " nested deeper than " + std::to_string(kMaxNesting) + " levels", {},
                      std::string(original));
}

// A stray ')' may take the depth below zero here; pairing is left to checkParentheses. 500 open at
// once pass, the 501st throws.
void checkNesting(const std::vector<Token>& tokens, std::string_view original) {
  int depth = 0;
  for (auto& t : tokens) {
    if (t.isOp("(")) {
      if (++depth > kMaxNesting) tooDeep("parentheses", original);
    } else if (t.isOp(")")) {
      --depth;
    }
  }
}

void checkParentheses(const std::vector<Token>& tokens, std::string_view original) {
  long depth = 0;
  for (auto& t : tokens) {
    if (t.isOp("(")) {
      ++depth;
    } else if (t.isOp(")") && --depth < 0) {
      // Thrown at the first unmatched ')', so ")(" fails though its counts agree.
      throw Error::oracle(933 /* ORA-00933 */, "SQL command not properly ended", "')' without its '('",
                          std::string(original));
    }
  }
  if (depth > 0)
    throw Error::oracle(907 /* ORA-00907 */, "missing right parenthesis",
                        std::to_string(depth) + " '(' left open", std::string(original));
}

}  // namespace db::sql
