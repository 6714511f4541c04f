/*
 * Blanks passwords before an error keeps any of its strings. The public constructor sends message,
 * detail and statement through masked, and the private one stores the Parts that come back. The
 * oracle factory adds the prefix with format first, so its text takes the same path.
 */
#include "platform/db/Error.h"

#include <cstdio>

#include "platform/db/Lexer.h"
#include "platform/db/Secrets.h"

namespace db {

Error::Parts Error::masked(std::string text, std::string detail, std::string sql) {
  std::string upper = sql::upperAscii(sql);
  if (upper.find("IDENTIFIED") == std::string::npos && upper.find("CONNECT") == std::string::npos)
    return {std::move(text), std::move(detail), std::move(sql)};
  MaskedText m = maskSecrets(sql);
  if (m.secrets.empty()) return {std::move(text), std::move(detail), std::move(sql)};
  // The text often quotes the whole statement; what is left are the engine's quotes of single words.
  for (size_t at = text.find(sql); !sql.empty() && at != std::string::npos; at = text.find(sql, at + m.text.size()))
    text.replace(at, sql.size(), m.text);
  // Single words are masked last: done earlier, they would change the quoted statement inside the
  // text, and the search above for the whole statement would miss it.
  return {maskWords(std::move(text), m.secrets), maskWords(std::move(detail), m.secrets), std::move(m.text)};
}

Error::Error(int code, std::string text, std::string detail, std::string sql)
    : Error(code, masked(std::move(text), std::move(detail), std::move(sql))) {}

Error::Error(int code, Parts parts)
    : std::runtime_error(parts.text), code_(code), text_(std::move(parts.text)), detail_(std::move(parts.detail)),
      sql_(std::move(parts.sql)) {}

std::string Error::format(int code, const std::string& message) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  return buf + message;
}

Error Error::oracle(int code, const std::string& message, std::string detail, std::string sql) {
  return Error(code, format(code, message), std::move(detail), std::move(sql));
}

}  // namespace db
