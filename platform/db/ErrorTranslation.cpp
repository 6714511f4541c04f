// SQLite's failures in Oracle's words, so that the module's error dialog and its checks of codes work.
#include <cstring>

#include "platform/db/Lexer.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {
// Gives what follows the first occurrence of the prefix: "UNIQUE constraint failed: T.A" with
// "failed: " yields "T.A". A missing prefix gives an empty string, which translateError reads as
// "not this kind of message" when it looks for tables, columns and functions.
std::string after(const std::string& msg, const char* prefix) {
  auto p = msg.find(prefix);
  return p == std::string::npos ? std::string() : msg.substr(p + std::strlen(prefix));
}
bool startsDelete(const std::string& sql) {
  for (char c : sql) {
    if (std::isspace((unsigned char)c)) continue;
    // All characters before c were blanks, so find(c) returns the current position and the six
    // characters from there are compared, in either case.
    return sql::upperAscii(sql.substr(sql.find(c), 6)) == "DELETE";
  }
  return false;
}
// "KORVA_MAT.NOTA_ENTRADA.NUMERO" -> "KORVA_MAT"."NOTA_ENTRADA"."NUMERO", as Oracle names a column.
std::string oracleColumn(const std::string& qualified) {
  std::string out = "\"";
  for (char c : qualified) out += c == '.' ? std::string("\".\"") : std::string(1, c);
  return out + "\"";
}
}  // namespace

// Codes are tried first and message texts after them, so the order of the tests decides which
// Oracle error wins. With no connection, the general text for rc stands in for the connection's
// message.
Error translateError(sqlite3* db, int rc, const std::string& original) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The low byte of an extended result code is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xff is 5, SQLITE_BUSY. The finer tests below compare the whole rc, so they match only
  // when the caller passes the extended code.
  int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    if (rc == SQLITE_BUSY_SNAPSHOT)
      return Error::oracle(8177, "can't serialize access for this transaction", msg, original);
    return Error::oracle(ora::ResourceBusy, "resource busy and acquire with NOWAIT specified or timeout expired",
                         msg, original);
  }
  if (primary == SQLITE_CONSTRAINT) {
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
      std::string cols = after(msg, "failed: ");
      return Error::oracle(ora::UniqueConstraint, "unique constraint (" + cols + ") violated", msg, original);
    }
    if (rc == SQLITE_CONSTRAINT_NOTNULL)
      return Error::oracle(ora::NotNull, "cannot insert NULL into (" + oracleColumn(after(msg, "failed: ")) + ")",
                           msg, original);
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) {
      // SQLite's foreign key message does not tell which side failed, so the statement's first
      // word chooses between child found and parent missing.
      if (startsDelete(original))
        return Error::oracle(ora::ChildRecordFound, "integrity constraint violated - child record found", msg,
                             original);
      return Error::oracle(ora::ParentKeyNotFound, "integrity constraint violated - parent key not found", msg,
                           original);
    }
    if (rc == SQLITE_CONSTRAINT_CHECK)
      return Error::oracle(2290, "check constraint (" + after(msg, "failed: ") + ") violated", msg, original);
  }
  // SQLite reports unknown tables, columns and functions under one general error code, so from
  // here the message text tells them apart.
  std::string table = after(msg, "no such table: ");
  if (!table.empty()) return Error::oracle(ora::TableNotFound, "table or view does not exist", msg, original);
  std::string column = after(msg, "no such column: ");
  if (!column.empty()) {
    // A name written in double quotes keeps its case, as Oracle names it.
    if (original.find("\"" + column + "\"") == std::string::npos) column = sql::upperAscii(column);
    return Error::oracle(ora::InvalidIdentifier, "\"" + column + "\": invalid identifier", msg, original);
  }
  std::string fn = after(msg, "no such function: ");
  if (!fn.empty()) return Error::oracle(ora::InvalidIdentifier, "\"" + fn + "\": invalid identifier", msg, original);
  if (primary == SQLITE_MISMATCH) return Error::oracle(ora::InvalidNumber, "invalid number", msg, original);
  if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos)
    return Error::oracle(933, "SQL command not properly ended", msg, original);
  // Read-only files, full disks, damaged files: the engine's reason is the only one there is.
  return Error::oracle(604, "error occurred at recursive SQL level 1: " + msg, msg, original);
}

}  // namespace db
