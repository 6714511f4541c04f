#pragma once
// Reads the parameters of an SQL text as the original's query did: ":NAME" anywhere outside quoted
// literals and quoted names (also inside comments, which is why inactive macro blocks double their
// colons), "::" standing for one literal colon.
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct ParsedSql {
  std::string text;                // the text for the database: "::" written as ":"
  std::vector<std::string> names;  // distinct parameter names (any case), in order of first appearance
};

ParsedSql ParseSqlParams(std::string_view sql);

// True when the text holds nothing but blanks and comments (an update text that does nothing).
bool IsOnlyComments(std::string_view sql);

}  // namespace data
