#pragma once
// Whether setting a text on a string list would leave its lines as they are. A caller that sets the
// same text again keeps what the change would throw away (a query's prepared statement), and the
// check builds no copy of either text.
#include <string_view>

#include "platform/data/Strings.h"

namespace data {

// Splits as Strings::SetText does ("\r\n" or "\n" end a line) and compares line by line.
inline bool SameText(const Strings& list, std::string_view text) {
  const auto& lines = list.Lines();
  size_t start = 0, i = 0;
  while (start < text.size()) {
    const size_t e = text.find('\n', start);
    std::string_view line = text.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (i >= lines.size() || lines[i] != line) return false;
    ++i;
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
  return i == lines.size();
}

}  // namespace data
