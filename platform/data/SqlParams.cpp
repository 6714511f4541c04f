#include "platform/data/SqlParams.h"

#include <cctype>

#include "platform/data/AsciiText.h"

namespace data {

namespace {

bool NameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }


}  // namespace

ParsedSql ParseSqlParams(std::string_view s) {
  // The text comes out as it went in but for "::", which stands for one colon; what lies between
  // the quotes, the colons and the names after them is copied in runs.
  ParsedSql out;
  out.text.reserve(s.size());
  size_t copied = 0;
  for (size_t i = 0; (i = s.find_first_of("'\":", i)) != std::string_view::npos;) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      // Doubled quotes inside a literal simply start the next literal piece.
      const size_t e = s.find(c, i + 1);
      i = e == std::string_view::npos ? s.size() : e + 1;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == ':') {
      out.text.append(s.substr(copied, i + 1 - copied));
      i += 2;
      copied = i;
      continue;
    }
    size_t b = i + 1, e = b;
    while (e < s.size() && NameChar(static_cast<unsigned char>(s[e]))) ++e;
    if (e > b) {
      const std::string_view name = s.substr(b, e - b);
      bool seen = false;
      for (auto& n : out.names)
        if (EqualsNoCase(n, name)) seen = true;
      if (!seen) out.names.emplace_back(name);
    }
    i = e;
  }
  out.text.append(s.substr(copied));
  return out;
}

bool IsOnlyComments(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) return false;
      i = e + 2;
    } else if (s.compare(i, 2, "--") == 0) {
      size_t e = s.find('\n', i);
      i = e == std::string_view::npos ? s.size() : e + 1;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace data
