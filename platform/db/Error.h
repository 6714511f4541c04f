#pragma once
// The one database exception: an Oracle-style code and text, with the engine's own text as detail.
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  // code: the Oracle error number (1 for ORA-00001, 20001 for ORA-20001, ...).
  // text: the whole Oracle message, "ORA-00001: unique constraint (X) violated".
  // A password written into the statement (IDENTIFIED BY, CONNECT user/password) is kept as *** in
  // the statement and wherever the text and the detail quote it.
  Error(int code, std::string text, std::string detail = {}, std::string sql = {});

  int oracleCode() const { return code_; }
  const std::string& oracleText() const { return text_; }
  const std::string& detail() const { return detail_; }  // SQLite's own message, if any
  const std::string& sql() const { return sql_; }        // the statement as the caller wrote it

  // "ORA-" + five digits + ": " + message.
  static std::string format(int code, const std::string& message);
  static Error oracle(int code, const std::string& message, std::string detail = {}, std::string sql = {});

 private:
  struct Parts {
    std::string text, detail, sql;
  };
  static Parts masked(std::string text, std::string detail, std::string sql);
  Error(int code, Parts parts);

  int code_;
  std::string text_, detail_, sql_;
};

// Codes the stand-in raises.
namespace ora {
constexpr int UniqueConstraint = 1;       // ORA-00001
constexpr int ResourceBusy = 54;          // ORA-00054
constexpr int InvalidSql = 900;           // ORA-00900
constexpr int InvalidIdentifier = 904;    // ORA-00904
constexpr int TableNotFound = 942;        // ORA-00942
constexpr int NotNull = 1400;             // ORA-01400
constexpr int NoDataFound = 1403;         // ORA-01403
constexpr int TooManyRows = 1422;         // ORA-01422
constexpr int InvalidNumber = 1722;       // ORA-01722
constexpr int InvalidDate = 1858;         // ORA-01858
constexpr int ParentKeyNotFound = 2291;   // ORA-02291
constexpr int ChildRecordFound = 2292;    // ORA-02292
constexpr int SequenceNotFound = 2289;    // ORA-02289
constexpr int PlsqlError = 6550;          // ORA-06550
constexpr int RoutineNotFound = 6576;     // ORA-06576 not a valid function or procedure name
}  // namespace ora

}  // namespace db
