#include "platform/db/Error.h"

#include <cstdio>

namespace db {

Error::Error(int code, std::string text, std::string detail, std::string sql)
    : std::runtime_error(text), code_(code), text_(std::move(text)), detail_(std::move(detail)),
      sql_(std::move(sql)) {}

std::string Error::format(int code, const std::string& message) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  return buf + message;
}

Error Error::oracle(int code, const std::string& message, std::string detail, std::string sql) {
  return Error(code, format(code, message), std::move(detail), std::move(sql));
}

}  // namespace db
