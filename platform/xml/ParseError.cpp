/*
 * Joins a parse error's reason, line and excerpt into one message and keeps each for separate
 * reading.
 */
#include "platform/xml/ParseError.h"

namespace xml {

namespace {
std::string describe(const std::string& reason, int line, const std::string& nearText) {
  std::string out = reason;
  out += "\nLine: " + std::to_string(line);
  if (!nearText.empty()) out += "\n" + nearText;
  return out;
}
}  // namespace

// The base class is initialised first, so describe reads both strings before they are moved from.
ParseError::ParseError(std::string reason, int line, std::string nearText)
    : Error(describe(reason, line, nearText)),
      reason_(std::move(reason)),
      line_(line),
      nearText_(std::move(nearText)) {}

}  // namespace xml
