#include "platform/db/Locks.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/db/Connection.h"

namespace db {

namespace {

// The whole database: what a session holding SQLite's write lock holds.
constexpr const char* kDatabase = "*";

// When a process started (clock ticks after boot), so that a process id used again is not taken
// for the process that left a lock behind.
long long startOf(long long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  // Fields after the command name start at the third (state); the start time is the 22nd.
  for (int n = 3; n <= 22 && fields >> field; ++n)
    if (n == 22) return std::atoll(field.c_str());
  return -1;
}

struct Owner {
  std::string id;
  long long pid = 0, started = 0;
};

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& text(int i, const std::string& v) {
    sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& integer(int i, long long v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  bool row() {
    int rc = rc_ == SQLITE_OK ? sqlite3_step(st_) : rc_;
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw storeError(db_, rc);
    return false;
  }
  void run() { row(); }
  std::string column(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return p ? p : "";
  }
  long long number(int i) const { return sqlite3_column_int64(st_, i); }

  static Error storeError(sqlite3* db, int rc) {
    return Error::oracle(604, "error occurred at recursive SQL level 1: table locks unavailable",
                         db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int rc_;
};

}  // namespace

// The companion file of one database file, as one session sees it.
class TableLocks {
 public:
  explicit TableLocks(const std::string& file) {
    static std::atomic<long long> serial{0};
    me_.pid = ::getpid();
    me_.started = startOf(me_.pid);
    me_.id = std::to_string(me_.pid) + ":" + std::to_string(me_.started) + ":" + std::to_string(++serial);
    path_ = file + "-lock";
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      Error e = Stmt::storeError(db_, rc);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw e;
    }
    refuseQuotedStrings(db_);
    sqlite3_busy_timeout(db_, 10000);  // held for a few statements at a time
    try {
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
      exec("CREATE TABLE IF NOT EXISTS HELD (TABLE_NAME TEXT PRIMARY KEY, OWNER TEXT NOT NULL, PID INTEGER NOT NULL, "
           "STARTED INTEGER NOT NULL)");
      exec("CREATE TABLE IF NOT EXISTS WAITING (OWNER TEXT PRIMARY KEY, TABLE_NAME TEXT NOT NULL, PID INTEGER NOT NULL, "
           "STARTED INTEGER NOT NULL)");
    } catch (...) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw;
    }
  }
  ~TableLocks() {
    try {
      releaseAll();
    } catch (...) {
    }
    sqlite3_close_v2(db_);
  }
  TableLocks(const TableLocks&) = delete;
  TableLocks& operator=(const TableLocks&) = delete;

  bool holdsAny() const { return holding_; }

  enum class Outcome { Taken, Busy, Deadlock };
  struct Attempt {
    Outcome outcome = Outcome::Taken;
    std::string table;  // the one waited for
  };

  // Takes what it can of `tables` in order, keeping what it took; stops at the first one another
  // session holds. When `wait`, the session is then recorded as waiting for it, unless that closes a
  // circle of waiting sessions. `holdsDatabase`: the session holds the database's write lock.
  Attempt attempt(const std::vector<std::string>& tables, bool wait, bool holdsDatabase,
                  std::vector<std::string>& takenNow) {
    Transaction tx(*this);
    if (holdsDatabase) take(kDatabase, nullptr);
    Attempt a;
    for (auto& t : tables) {
      std::optional<Owner> holder = holderOf(t);
      if (holder && holder->id != me_.id && !alive(*holder)) {
        forget(holder->id);
        holder.reset();
      }
      if (holder && holder->id != me_.id) {
        a.outcome = Outcome::Busy;
        a.table = t;
        break;
      }
      if (!holder) take(t, &takenNow);
    }
    if (a.outcome == Outcome::Taken) {
      Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, me_.id).run();
    } else if (wait) {
      if (closesCircle(a.table)) {
        a.outcome = Outcome::Deadlock;
        Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, me_.id).run();
      } else {
        waitFor(a.table);
      }
    }
    tx.commit();
    return a;
  }

  // The session waits for the database's write lock, held by a session that may show itself there.
  Attempt waitForDatabase() {
    Transaction tx(*this);
    Attempt a{Outcome::Busy, kDatabase};
    if (closesCircle(kDatabase)) {
      a.outcome = Outcome::Deadlock;
      Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, me_.id).run();
    } else {
      waitFor(kDatabase);
    }
    tx.commit();
    return a;
  }

  void holdDatabase() {
    Transaction tx(*this);
    take(kDatabase, nullptr);
    Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, me_.id).run();
    tx.commit();
  }

  // Gives up the tables taken by a statement that failed, and its wait.
  void undo(const std::vector<std::string>& takenNow) {
    Transaction tx(*this);
    for (auto& t : takenNow)
      Stmt(db_, "DELETE FROM HELD WHERE TABLE_NAME = ?1 AND OWNER = ?2").text(1, t).text(2, me_.id).run();
    Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, me_.id).run();
    tx.commit();
  }

  void releaseAll() {
    if (!holding_) return;
    Transaction tx(*this);
    forget(me_.id);
    tx.commit();
    holding_ = false;
  }

 private:
  struct Transaction {
    TableLocks& l;
    bool done = false;
    explicit Transaction(TableLocks& locks) : l(locks) { l.exec("BEGIN IMMEDIATE"); }
    void commit() {
      l.exec("COMMIT");
      done = true;
    }
    ~Transaction() {
      if (!done) sqlite3_exec(l.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };

  void exec(const char* sql) {
    if (int rc = execWaitingOutLocks(db_, sql, 10000); rc != SQLITE_OK) throw Stmt::storeError(db_, rc);
  }

  void waitFor(const std::string& table) {
    Stmt(db_, "INSERT OR REPLACE INTO WAITING (OWNER, TABLE_NAME, PID, STARTED) VALUES (?1, ?2, ?3, ?4)")
        .text(1, me_.id)
        .text(2, table)
        .integer(3, me_.pid)
        .integer(4, me_.started)
        .run();
  }

  std::optional<Owner> holderOf(const std::string& table) {
    Stmt st(db_, "SELECT OWNER, PID, STARTED FROM HELD WHERE TABLE_NAME = ?1");
    st.text(1, table);
    if (!st.row()) return std::nullopt;
    return Owner{st.column(0), st.number(1), st.number(2)};
  }

  void take(const std::string& table, std::vector<std::string>* takenNow) {
    Stmt st(db_, "INSERT OR IGNORE INTO HELD (TABLE_NAME, OWNER, PID, STARTED) VALUES (?1, ?2, ?3, ?4)");
    st.text(1, table).text(2, me_.id).integer(3, me_.pid).integer(4, me_.started).run();
    if (sqlite3_changes(db_) > 0 && takenNow) takenNow->push_back(table);
    holding_ = true;
  }

  // A session of a process that has ended left its rows behind.
  bool alive(const Owner& o) const { return o.pid == me_.pid || startOf(o.pid) == o.started; }

  void forget(const std::string& owner) {
    Stmt(db_, "DELETE FROM HELD WHERE OWNER = ?1").text(1, owner).run();
    Stmt(db_, "DELETE FROM WAITING WHERE OWNER = ?1").text(1, owner).run();
  }

  // Waiting for `table` would close a circle: its holder waits (through others) for this session.
  bool closesCircle(const std::string& table) {
    std::set<std::string> seen;
    std::string wanted = table;
    while (true) {
      std::optional<Owner> holder = holderOf(wanted);
      if (!holder || !alive(*holder)) return false;
      if (holder->id == me_.id) return true;
      if (!seen.insert(holder->id).second) return false;
      Stmt st(db_, "SELECT TABLE_NAME FROM WAITING WHERE OWNER = ?1");
      st.text(1, holder->id);
      if (!st.row()) return false;
      wanted = st.column(0);
    }
  }

  sqlite3* db_ = nullptr;
  std::string path_;
  Owner me_;
  bool holding_ = false;
};

namespace {

// The database's file; none for one in memory, also one loaded from an image.
const char* onDisk(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (!file || !*file) return nullptr;
  sqlite3_vfs* vfs = nullptr;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
  return vfs && vfs->zName && std::strcmp(vfs->zName, "memdb") == 0 ? nullptr : file;
}

// A transaction that has only read holds a snapshot; once the holder commits, that snapshot can no
// longer write, and it would not show the holder's work. Nothing is lost in starting it over, with
// the savepoints of the blocks that are running.
void startReadingOver(Session::Impl& m) {
  if (sqlite3_txn_state(m.db, nullptr) != SQLITE_TXN_READ) return;
  // A statement of the session still reading would be cut short: it keeps its snapshot then.
  for (sqlite3_stmt* st = sqlite3_next_stmt(m.db, nullptr); st; st = sqlite3_next_stmt(m.db, st))
    if (sqlite3_stmt_busy(st)) return;
  m.exec("ROLLBACK");
  if (m.blockSavepoints == 0 || !m.blockOpenedTransaction) m.exec("BEGIN");
  for (int i = 0; i < m.blockSavepoints; ++i) m.exec("SAVEPOINT zv_block");
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class Waiter {
 public:
  Waiter(Session::Impl& m, const sql::Rewritten& rw) : m_(m), rw_(rw) {
    clock_ = m.lockWait.clock ? m.lockWait.clock : steadySeconds;
    deadline_ = clock_() + m.lockTimeout;
  }

  // One more pause before looking again; fails once the timeout has passed.
  void pause(const std::string& table) {
    if (!told_ || table != waitingFor_) {
      told_ = true;
      waitingFor_ = table;
      if (m_.lockWait.waiting) m_.lockWait.waiting(table);
    }
    if (clock_() >= deadline_) throw timeout(table);
    if (m_.lockWait.pause) m_.lockWait.pause();
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  Error busy(const std::string& table) const {
    return Error::oracle(ora::ResourceBusy, "resource busy and acquire with NOWAIT specified or timeout expired",
                         "held by another session: " + table, rw_.original);
  }
  Error deadlock(const std::string& table) const {
    return Error::oracle(60, "deadlock detected while waiting for resource", "waiting for " + table, rw_.original);
  }

 private:
  Error timeout(const std::string& table) const {
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", m_.lockTimeout);
    return Error::oracle(30006, "resource busy; acquire with WAIT timeout expired",
                         "waited " + std::string(secs) + " s for " + table, rw_.original);
  }

  Session::Impl& m_;
  const sql::Rewritten& rw_;
  std::function<double()> clock_;
  double deadline_ = 0;
  bool told_ = false;
  std::string waitingFor_;
};

bool holdsDatabase(sqlite3* db) { return sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE; }

// SQLite's write lock on the file, which a write that changes nothing obtains; other sessions' writes
// then fail at once (ORA-00054) until the transaction ends.
void lockDatabase(Session::Impl& m, const sql::Rewritten& rw, TableLocks* locks, Waiter& waiter) {
  while (true) {
    int rc = sqlite3_exec(m.db, rw.text.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) break;
    if (rc == SQLITE_BUSY_SNAPSHOT) {
      // Another session committed since this transaction read: it starts over, or cannot write.
      startReadingOver(m);
      if (sqlite3_txn_state(m.db, nullptr) != SQLITE_TXN_READ) continue;
      throw translateError(m.db, rc, rw.original);
    }
    if ((rc & 0xff) != SQLITE_BUSY) throw translateError(m.db, rc, rw.original);
    if (rw.lockNowait || !locks) throw waiter.busy(kDatabase);
    startReadingOver(m);
    if (locks->waitForDatabase().outcome == TableLocks::Outcome::Deadlock) throw waiter.deadlock(kDatabase);
    waiter.pause(kDatabase);
  }
  if (locks && m.self->inTransaction()) locks->holdDatabase();
}

}  // namespace

void lockTables(Session& session, const sql::Rewritten& rw) {
  Session::Impl& m = session.impl();
  TableLocks* locks = nullptr;
  if (const char* file = onDisk(m.db)) {
    if (!m.tableLocks) m.tableLocks = std::make_shared<TableLocks>(file);
    locks = m.tableLocks.get();
  }
  Waiter waiter(m, rw);
  std::vector<std::string> takenNow;
  try {
    while (locks) {
      auto a = locks->attempt(rw.lockTables, !rw.lockNowait, holdsDatabase(m.db), takenNow);
      if (a.outcome == TableLocks::Outcome::Taken) break;
      if (rw.lockNowait) throw waiter.busy(a.table);
      if (a.outcome == TableLocks::Outcome::Deadlock) throw waiter.deadlock(a.table);
      startReadingOver(m);
      waiter.pause(a.table);
    }
    lockDatabase(m, rw, locks, waiter);
  } catch (...) {
    // Oracle undoes the failed statement, not the locks the transaction held before it.
    if (locks) {
      try {
        locks->undo(takenNow);
      } catch (...) {
      }
    }
    if (!session.inTransaction()) releaseTableLocks(m);
    throw;
  }
  if (!session.inTransaction()) releaseTableLocks(m);
}

void releaseTableLocks(Session::Impl& m) {
  if (m.tableLocks && m.tableLocks->holdsAny()) m.tableLocks->releaseAll();
}

}  // namespace db
