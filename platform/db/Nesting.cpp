#include "platform/db/Nesting.h"

#include <string>

#include "platform/db/Error.h"

namespace db::sql {

void tooDeep(std::string_view what, std::string_view original) {
  throw Error::oracle(ora::InvalidSql,
                      std::string(what) + " nested deeper than " + std::to_string(kMaxNesting) + " levels", {},
                      std::string(original));
}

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

}  // namespace db::sql
