#include "platform/db/Locks.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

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
// False when it cannot: the transaction has written, or a statement of the session is still reading.
bool startReadingOver(Session::Impl& m) {
  if (sqlite3_txn_state(m.db, nullptr) != SQLITE_TXN_READ) return false;
  // A statement of the session still reading would be cut short: it keeps its snapshot then.
  for (sqlite3_stmt* st = sqlite3_next_stmt(m.db, nullptr); st; st = sqlite3_next_stmt(m.db, st))
    if (sqlite3_stmt_busy(st)) return false;
  m.exec("ROLLBACK");
  if (m.blockSavepoints == 0 || !m.blockOpenedTransaction) m.exec("BEGIN");
  for (int i = 0; i < m.blockSavepoints; ++i) m.exec("SAVEPOINT zv_block");
  return true;
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double clockOf(const Session::Impl& m) { return m.lockWait.clock ? m.lockWait.clock() : steadySeconds(); }

void pauseOf(const Session::Impl& m) {
  if (m.lockWait.pause) m.lockWait.pause();
  else std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The sessions open in this process.
struct OpenSessions {
  std::mutex mutex;
  std::vector<Session::Impl*> sessions;
};
OpenSessions& openSessions() {
  static OpenSessions* all = new OpenSessions;  // outlives the sessions of static objects
  return *all;
}

// Another session of this thread on the same file holds the write lock: it cannot end its
// transaction while this thread waits, so waiting would only run the timeout out.
bool heldByThisThread(const Session::Impl& m) {
  const char* mine = sqlite3_db_filename(m.db, "main");
  if (!mine || !*mine) return false;
  OpenSessions& all = openSessions();
  std::lock_guard lock(all.mutex);
  for (const Session::Impl* o : all.sessions) {
    if (o == &m || !o->db || o->thread != m.thread || o->thread != std::this_thread::get_id()) continue;
    const char* theirs = sqlite3_db_filename(o->db, "main");
    if (theirs && std::strcmp(theirs, mine) == 0 && sqlite3_txn_state(o->db, "main") == SQLITE_TXN_WRITE) return true;
  }
  return false;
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
    // Its own wait below, seen by the other sessions in the lock file, stands for the engine's.
    const bool noWait = std::exchange(m.noWait, true);
    int rc = sqlite3_exec(m.db, rw.text.c_str(), nullptr, nullptr, nullptr);
    m.noWait = noWait;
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

void noteSessionOpen(Session::Impl& m) {
  OpenSessions& all = openSessions();
  std::lock_guard lock(all.mutex);
  all.sessions.push_back(&m);
}

void noteSessionClosed(Session::Impl& m) {
  OpenSessions& all = openSessions();
  std::lock_guard lock(all.mutex);
  all.sessions.erase(std::remove(all.sessions.begin(), all.sessions.end(), &m), all.sessions.end());
}

int busyWait(void* p, int count) {
  Session::Impl& m = *static_cast<Session::Impl*>(p);
  if (m.noWait || heldByThisThread(m)) return 0;
  const double now = clockOf(m);
  if (count == 0) {
    m.busySince = now;
    if (m.lockWait.waiting) m.lockWait.waiting(kDatabase);
  }
  if (now - m.busySince >= m.lockTimeout) return 0;
  pauseOf(m);
  return 1;
}

int waitForWriter(Session::Impl& m, sqlite3_stmt* stmt, int rc) {
  if (m.noWait) return rc;
  const double since = clockOf(m);
  bool told = false;
  while ((rc & 0xff) == SQLITE_BUSY && sqlite3_txn_state(m.db, nullptr) == SQLITE_TXN_READ) {
    sqlite3_reset(stmt);
    if (rc == SQLITE_BUSY_SNAPSHOT) {
      // The other session committed since this transaction read: it reads anew, then writes.
      if (!startReadingOver(m)) return rc;
    } else {
      if (heldByThisThread(m)) return rc;
      if (!told) {
        told = true;
        if (m.lockWait.waiting) m.lockWait.waiting(kDatabase);
      }
      if (clockOf(m) - since >= m.lockTimeout) return rc;
      pauseOf(m);
    }
    rc = sqlite3_step(stmt);
  }
  return rc;
}

void lockForUpdate(Session& session, const sql::Rewritten& rw) {
  Session::Impl& m = session.impl();
  // Outside a transaction the query reads what is committed and holds nothing, as any statement.
  if (!session.inTransaction() || holdsDatabase(m.db) || !onDisk(m.db)) return;
  // A write that changes nothing takes SQLite's write lock, and it lasts until the transaction ends.
  sqlite3_stmt* st = m.ownStatement("UPDATE DUAL SET DUMMY = DUMMY WHERE 0");
  if (!st) throw translateError(m.db, sqlite3_errcode(m.db), rw.original);
  OwnStatementUse use(st);
  const bool noWait = std::exchange(m.noWait, rw.lockNowait);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) rc = waitForWriter(m, st, rc);
  m.noWait = noWait;
  if (rc != SQLITE_DONE) throw translateError(m.db, rc, rw.original);
}

void releaseTableLocks(Session::Impl& m) {
  if (m.tableLocks && m.tableLocks->holdsAny()) m.tableLocks->releaseAll();
}

}  // namespace db
