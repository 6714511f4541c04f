#pragma once
// One database session on a SQLite file (or ":memory:"), speaking Oracle's dialect.
//
//   db::Session s("company.db", {.user = "JOAO"});
//   s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :S WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
//             {{"S", "F"}, {"N", 10}});
//   auto st = s.prepare("SELECT NUMERO_NOTA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = :S");
//   st.bind("s", "A");
//   while (st.next()) use(st.value("NUMERO_NOTA"), st.columns()[1].declaredType);
//   s.startTransaction(); ...; s.commit();          // or s.rollback()
//   db::Value v = s.scalar("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
//   db::Session* main = db::findDatabase("data_base");   // the alias every query binds to
//
// Errors are db::Error with the Oracle code and text. A session is used by one thread at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

struct sqlite3;

namespace db {

struct Param {
  std::string name;  // without colon; "1", "2" for Oracle's positional ":1"
  Value value;
};
using Params = std::vector<Param>;

// A fully read result.
struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
  int columnIndex(std::string_view name) const;  // -1 when absent
  const Value& at(std::size_t row, std::string_view column) const;
  bool empty() const { return rows.empty(); }
};

// Session NLS settings; the host's adopted session carries Brazilian Portuguese ones.
struct Nls {
  char decimal = ',';
  char group = '.';
  std::string dateFormat = "DD/MM/YYYY";
};

struct SessionOptions {
  std::string user = "KORVA";        // the session user (USER), kept upper-case
  std::optional<std::string> password = std::nullopt;  // when set, checked against the users table of the database
  double clockOffsetDays = 0;        // server clock = local clock + offset
  bool create = true;                // create the file when it does not exist
  double lockTimeoutSeconds = 60;    // how long LOCK TABLE waits for another session's lock
};

// How a LOCK TABLE wait passes: the clock it is measured by (seconds) and the pause between two looks
// at the lock (tests inject both), and a call when the session starts waiting for a table ("*": the
// database's write lock, held by another session's open write).
struct LockWait {
  std::function<double()> clock;
  std::function<void()> pause;
  std::function<void(const std::string& table)> waiting;
};

class Session {
 public:
  explicit Session(const std::string& path, SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& path() const;

  // Statements. The text is Oracle SQL or an anonymous block; it is rewritten once per text.
  Statement prepare(std::string_view sql);
  long long execute(std::string_view sql, const Params& params = {});  // rows changed
  ResultSet query(std::string_view sql, const Params& params = {});
  // Texts whose prepared statements are kept for reuse; past kPooledTexts the pool starts afresh.
  static constexpr std::size_t kPooledTexts = 2048;
  std::size_t pooledTexts() const;
  Value scalar(std::string_view sql, const Params& params = {});  // first column of first row, NULL if none

  // Transactions. Outside a transaction every statement commits by itself.
  bool inTransaction() const;
  void startTransaction();
  void commit();
  void rollback();

  // Writes that survive the surrounding transaction and do not commit it (logs). With no transaction
  // open the write runs at once and its error reaches the caller. Inside one it runs at once too, so
  // this session reads it back before the transaction ends (its error reaches the caller; only a
  // database held by another session's write makes it wait for the end), and it is run again after a
  // rollback, whole or of a failing block, so it stays. A write that fails after the transaction
  // ended cannot break the caller's finished work: it is logged (sys::log) and kept for
  // takeSurvivingFailures().
  void executeSurviving(std::string_view sql, const Params& params = {});
  std::vector<Error> takeSurvivingFailures();

  // Session identity and clock.
  const std::string& user() const;
  std::int64_t uid() const;
  double company() const;
  void setCompany(double code);
  double clockOffset() const;             // days
  void setClockOffset(double days);
  double now() const;                     // server clock as a date-time serial
  void setLocalClock(std::function<double()> clock);  // local clock (serial); tests inject one
  const Nls& nls() const;
  void setNls(Nls nls);
  // LOCK TABLE without NOWAIT waits for another session's lock up to this long (ORA-30006 then).
  double lockTimeout() const;
  void setLockTimeout(double seconds);
  void setLockWait(LockWait wait);
  bool replicationEnabled() const;
  void setReplicationEnabled(bool enabled);

  // A database link (table@NAME) reads the file attached under that name.
  void attachLink(const std::string& name, const std::string& path);
  // The link a routine called as pkg.routine@NAME(...) runs at: while it runs, the schema tables and
  // sequences its statements name are those of the linked file. Empty for the session's own file.
  const std::string& activeLink() const;

  // Whole-database image (for prepared test databases) and its reverse.
  std::vector<unsigned char> serialize() const;
  void deserialize(const std::vector<unsigned char>& image);

  // Rows written by this session: a count of every row it has inserted, updated or deleted so far
  // (its own statements, their triggers and its routines alike), and for one row of a table (the
  // name as the engine knows it, "KORVA_MAT.NOTA_ENTRADA") that count as it stood after the session
  // last wrote it; 0 when it has not written it. A dataset compares the two to tell a change of its
  // own session since it read a row from another session's.
  std::uint64_t rowWrites() const;
  std::uint64_t lastWriteOf(std::string_view table, std::int64_t rowid) const;

  sqlite3* handle() const;  // for the routines and loaders of the stand-in only
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The names databases are bound to ("Data_Base"), compared case-insensitively.
void registerDatabase(const std::string& name, Session& session);
void unregisterDatabase(const std::string& name);
Session* findDatabase(std::string_view name);
Session& database(std::string_view name);  // throws db::Error when unknown

}  // namespace db
