#pragma once
// Inside of a session, shared by the files of platform/db.
#include <sqlite3.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Rewrite.h"
#include "platform/db/Routines.h"
#include "platform/db/RowsLeft.h"
#include "platform/db/Session.h"

namespace db {

// Runs a statement on a raw connection, trying it again for up to `maxMs` while another connection
// holds the lock it needs: the journal-mode switch reports a lock at once instead of waiting on it.
int execWaitingOutLocks(sqlite3* db, const char* sql, int maxMs);

class TableLocks;
struct ColumnTypeCache;
struct BoundColumns;
struct TableShape;

struct Session::Impl {
  Session* self = nullptr;
  sqlite3* db = nullptr;
  std::string path;
  std::string user;
  std::int64_t uid = 0;
  double company = 1;
  double clockOffset = 0;
  std::function<double()> localClock;
  Nls nls;
  bool replication = true;
  std::string link;  // the database link a routine called through pkg.routine@LINK runs at
  std::uint64_t routinesGeneration = ~0ull;
  struct ColumnInfo {
    std::vector<Column> columns;
  };
  // Prepared statements per rewritten text, with what their columns are (read once).
  struct Pool {
    std::shared_ptr<const sql::Rewritten> owner;  // keeps the key alive
    std::vector<sqlite3_stmt*> idle;
    std::shared_ptr<const ColumnInfo> info;
    std::shared_ptr<const BoundColumns> bound;  // what the session checks of its written values
    std::shared_ptr<const sql::Rewritten> typed;  // the write putting its rows in form (ColumnTypes.h)
    bool boundRead = false;
  };
  std::unordered_map<const sql::Rewritten*, Pool> cache;
  // The texts the session prepared last, in slots by a few of their bytes: a text prepared again is
  // found without the process-wide rewrite cache's hash of the whole text and its lock, and the
  // statement its last holder dropped is taken up again whole (engine statement, columns, checks),
  // so that a statement prepared, run and dropped per call costs about what a kept one does.
  struct ParkedDelete {
    void operator()(Statement::Impl* impl) const;
  };
  struct RecentText {
    std::shared_ptr<const sql::Rewritten> rw;
    std::uint64_t routines = 0;  // the routines generation the rewrite was made under
    std::unique_ptr<Statement::Impl, ParkedDelete> parked;
  };
  std::array<RecentText, 64> recentTexts;
  std::size_t lastSlot = 0;  // the slot of the text looked up last
  // The text's slot, holding its rewrite (sql::rewrite without options) under the routines
  // generation given (Routines::global().generation()); a text that takes the slot over drops the
  // statement parked there.
  std::size_t recentSlot(std::string_view sql, std::uint64_t routines);
  std::size_t hashedSlot(std::string_view sql, std::uint64_t routines);  // recentSlot() but for the text looked up last
  void takeSlotOver(std::size_t at, std::string_view sql, std::uint64_t routines);  // for a text new to the slot
  // The statement parked in the slot, when it still stands for its text; null otherwise.
  std::unique_ptr<Statement::Impl> takeParked(std::size_t slot, std::uint64_t routines);
  // Keeps a statement its holder dropped for the next prepare of its text; false when it cannot be.
  // Inline in the statement's destructor (Statement.cpp), its one caller.
  bool park(std::unique_ptr<Statement::Impl>& impl);
  std::uint64_t cacheGeneration = 0;  // changes when the cache is emptied
  std::uint64_t schemaSeen = 0;       // the schema generation the cached statements were prepared under
  std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);  // expires with the session
  // Writes that must outlive the open transaction, in the order asked for. `applied`: the write is in
  // the open transaction already (so the session reads it back); a rollback, whole or to a block's
  // savepoint, takes that away and the write runs again once the transaction has ended.
  struct SurvivingWrite {
    std::string sql;
    Params params;
    bool applied = false;
    // A write kept for the transaction's end: the schema whose write lock it needs, so that a commit
    // already holding that lock writes it with the transaction (one commit, not two); empty for the
    // others.
    std::string deferredOn;
  };
  std::vector<SurvivingWrite> surviving;
  std::vector<Error> survivingFailures;  // not yet taken by the session's owner
  std::optional<Error> pendingError;  // raised inside a SQL function, rethrown by the caller
  std::unordered_map<std::string, double> currval;
  // The rows this session wrote (also through triggers), by table and rowid, with the count of row
  // writes it had made when it last wrote each; past kWrittenRowsKept rows the map starts afresh and
  // `writtenForgotten` says up to which count rows may have been written unseen.
  static constexpr std::size_t kWrittenRowsKept = 200000;
  std::uint64_t rowWrites = 0;
  std::uint64_t writtenForgotten = 0;
  std::size_t writtenRows = 0;
  std::unordered_map<std::string, std::unordered_map<std::int64_t, std::uint64_t>> written;
  std::string lastWrittenName;
  std::unordered_map<std::int64_t, std::uint64_t>* lastWritten = nullptr;
  // What the session's datasets left in the rows they wrote (db/RowsLeft.h), by "TABLE\x01rowid".
  static constexpr std::size_t kRowsLeftKept = 20000;
  std::unordered_map<std::string, RowLeft> rowsLeft;
  int blockDepth = 0;                 // blocks running (they hold a savepoint)
  std::uint64_t transactionEnds = 0;  // commits and rollbacks so far
  std::unordered_map<std::string, const Routine*> registered;  // routines known to SQLite
  // LOCK TABLE between sessions (db/Locks.h); the savepoints of running blocks, for starting a
  // transaction that has only read over while it waits.
  std::shared_ptr<TableLocks> tableLocks;
  double lockTimeout = 60;
  LockWait lockWait;
  // The engine's wait for another session's write lock (busyWait, db/Locks.h): when it began, and
  // whether the statement running waits at all (FOR UPDATE NOWAIT does not).
  double busySince = 0;
  bool noWait = false;
  std::thread::id thread = std::this_thread::get_id();  // the thread that opened the session
  std::unordered_map<std::string, bool> dateColumns;  // "tables\x01COLUMN": declared DATE (emptied with the cache)
  std::shared_ptr<ColumnTypeCache> columnTypes;  // the type rules of the tables written so far
  // The table of the statement running whose bound values the session converted itself: its type
  // trigger need not look (ColumnTypes.h). Null inside any routine the statement calls.
  const std::string* typesTrusted = nullptr;
  std::unordered_map<std::string, std::shared_ptr<const TableShape>> tableShapes;  // emptied by DDL
  int blockSavepoints = 0;
  bool blockOpenedTransaction = false;  // the outermost block's savepoint began the transaction

  // Statements of the stand-in's own bookkeeping on this connection (a sequence's definition), by
  // their SQLite text: prepared once, finalized with the statement cache, so that none outlives the
  // schema it was prepared under nor keeps the connection from closing. Null when the text does not
  // prepare (sqlite3_errmsg says why); each use leaves it reset (OwnStatementUse).
  std::unordered_map<std::string, sqlite3_stmt*> ownStatements;
  sqlite3_stmt* ownStatement(const std::string& sqliteText);
  // The text's pool, new when the cache had none (emptied first after a schema change).
  Pool& poolFor(const std::shared_ptr<const sql::Rewritten>& rw);
  sqlite3_stmt* acquire(const std::shared_ptr<const sql::Rewritten>& rw, Pool*& pool);
  void release(Pool* pool, std::uint64_t generation, sqlite3_stmt* st);
  void clearCache();
  void syncRoutines();
  void flushSurviving();
  // Keeps a write for the end of the open transaction without running it now (the sequences' own
  // bookkeeping, which must not take the database's write lock early): written with the transaction
  // when it commits holding the write lock of `schema` ("main", or an attached file's name) by then,
  // else after it ends.
  void deferSurviving(std::string sql, Params params, std::string schema);
  // Before COMMIT: the deferred writes whose schema the transaction writes already go into it.
  void writeDeferredIntoTransaction();
  // After a COMMIT that failed: writes put into a transaction that is gone wait for the next end.
  void deferredLostWithTransaction();
  // After a rollback to a block's savepoint: the writes asked for since `mark` are gone from the
  // transaction; they are run in it again, or kept for its end.
  void reapplySurviving(std::size_t mark);
  [[noreturn]] void fail(int rc, const sql::Rewritten& rw);
  void exec(const char* sql);
};

// One use of a kept statement: reset, its bindings let go, on every way out.
class OwnStatementUse {
 public:
  explicit OwnStatementUse(sqlite3_stmt* st) : st_(st) {}
  ~OwnStatementUse() {
    if (!st_) return;
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  OwnStatementUse(const OwnStatementUse&) = delete;
  OwnStatementUse& operator=(const OwnStatementUse&) = delete;
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_;
};

// SQL functions of the dialect (NVL, DECODE, TO_CHAR, ...) and of the session (SYSDATE, USER, ...).
void registerOracleFunctions(sqlite3* db, Session::Impl* session);
void registerSessionFunctions(sqlite3* db, Session::Impl* session);
void registerRoutineFunctions(sqlite3* db, Session::Impl* session);
// Reports an exception thrown inside a SQL function back through SQLite.
void reportFunctionError(sqlite3_context* ctx, Session::Impl* session);
Value valueOf(sqlite3_value* v);
void resultOf(sqlite3_context* ctx, const Value& v);
void bindValue(sqlite3_stmt* st, int index, const Value& v);
Value columnValue(sqlite3_stmt* st, int index);
// Runs an anonymous block with its binds (values by parameter index; OUT values written back).
void runBlock(Session& session, const sql::Rewritten& rw, std::vector<Value>& binds);
Statement prepareWithOptions(Session& session, std::string_view sql, const sql::RewriteOptions& options);
// Whether the column is declared DATE in one of the tables ("T1,T2"); kept until the schema changes.
bool isDateColumn(Session::Impl& session, const std::string& tables, const std::string& column);
// Translation of SQLite failures into Oracle errors.
Error translateError(sqlite3* db, int rc, const std::string& original);

}  // namespace db
