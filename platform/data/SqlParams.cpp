#include "platform/data/SqlParams.h"

#include <cctype>

#include "platform/data/AsciiText.h"

namespace data {

namespace {

bool NameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }


}  // namespace

ParsedSql ParseSqlParams(std::string_view s) {
  ParsedSql out;
  out.text.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      size_t e = s.find(c, i + 1);
      // Doubled quotes inside a literal simply start the next literal piece.
      e = e == std::string_view::npos ? s.size() : e + 1;
      out.text.append(s.substr(i, e - i));
      i = e;
      continue;
    }
    if (c == ':') {
      if (i + 1 < s.size() && s[i + 1] == ':') {
        out.text += ':';
        i += 2;
        continue;
      }
      size_t b = i + 1, e = b;
      while (e < s.size() && NameChar(static_cast<unsigned char>(s[e]))) ++e;
      if (e > b) {
        std::string name(s.substr(b, e - b));
        bool seen = false;
        for (auto& n : out.names)
          if (EqualsNoCase(n, name)) seen = true;
        if (!seen) out.names.push_back(name);
        out.text.append(s.substr(i, e - i));
        i = e;
        continue;
      }
    }
    out.text += c;
    ++i;
  }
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
