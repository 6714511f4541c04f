#include "platform/db/Sequences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {

// Statement on a connection, finalized on every way out.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return st_; }
  void text(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
  void number(int i, double v) { sqlite3_bind_double(st_, i, v); }
  int step() { return sqlite3_step(st_); }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_;
};

// What has been drawn of one sequence, the LAST_NUMBER the drawing started from and the row it read
// (a sequence created or set anew is another row).
struct Drawn {
  double last;
  double base;
  sqlite3_int64 row;
};

struct Definition {
  double lastNumber;
  double step;
  sqlite3_int64 row;
};

// LAST_NUMBER moves the way the sequence runs: up for a positive step, down for a negative one.
const char* kFollowDraws =
    "UPDATE SEQUENCES SET LAST_NUMBER = CASE WHEN INCREMENT_BY < 0 THEN LEAST(LAST_NUMBER, :V) "
    "ELSE GREATEST(LAST_NUMBER, :V) END WHERE SEQUENCE_NAME = :N";

// The next number: after the last drawn one, unless the sequence was set outside the draws (made
// again, or LAST_NUMBER below the start of the drawing: a restart; beyond the last drawn: a jump).
Drawn decide(const std::optional<Drawn>& drawn, const Definition& d) {
  auto beyond = [&d](double a, double b) { return d.step > 0 ? a > b : a < b; };
  if (!drawn || drawn->row != d.row || beyond(drawn->base, d.lastNumber) || beyond(d.lastNumber, drawn->last))
    return {d.lastNumber + d.step, d.lastNumber, d.row};
  return {drawn->last + d.step, drawn->base, d.row};
}

// decide() on the companion file's row, for a draw that is one statement: the number after the last
// drawn one, unless the sequence was made again (another row) or its LAST_NUMBER (?2) lies before
// the start of the drawing or beyond the last drawn number (for the sequence's step ?3). The
// expressions read the row as it was before the write.
#define ZV_RESTART \
  "(SEQUENCE_ROW <> ?4 OR CASE WHEN ?3 > 0 THEN BASE > ?2 OR ?2 > LAST_DRAWN ELSE BASE < ?2 OR ?2 < LAST_DRAWN END)"
#define ZV_MOVE_ON                                                                            \
  "LAST_DRAWN = zv_drawn(CASE WHEN " ZV_RESTART " THEN ?2 + ?3 ELSE LAST_DRAWN + ?3 END), "   \
  "BASE = CASE WHEN " ZV_RESTART " THEN ?2 ELSE BASE END, SEQUENCE_ROW = ?4"
// ?1 the sequence, ?2 its LAST_NUMBER, ?3 its step, ?4 its row in SEQUENCES; zv_drawn() hands the
// number written to the draw (a RETURNING clause would build a table of its rows for each draw). The
// row is written over in place (an INSERT OR REPLACE would write its key's index too).
const char* const kDrawByUpdate = "UPDATE DRAWN SET " ZV_MOVE_ON " WHERE SEQUENCE_NAME = ?1";
const char* const kDrawByInsert =
    "INSERT INTO DRAWN (SEQUENCE_NAME, LAST_DRAWN, BASE, SEQUENCE_ROW) VALUES (?1, zv_drawn(?2 + ?3), ?2, ?4) "
    "ON CONFLICT (SEQUENCE_NAME) DO UPDATE SET " ZV_MOVE_ON;
#undef ZV_MOVE_ON
#undef ZV_RESTART

class Store {
 public:
  explicit Store(Session::Impl* s) : s_(s) {}
  ~Store() { closeShared(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Session::Impl& session() const { return *s_; }

  // name, or name@LINK for the sequence of the file attached under that link.
  double next(const std::string& full) {
    const size_t at = full.find('@');
    const std::string name = full.substr(0, at);
    const std::string schema = at == std::string::npos ? "main" : full.substr(at + 1);
    Definition d = definition(name, schema);
    const char* file = onDisk(schema);
    bool shared = file != nullptr;
    double v = shared ? drawShared(file, name, d) : drawLocal(full, d);
    follow(name, schema, v, shared);
    return v;
  }

 private:
  // The database's file; none for one in memory, also one loaded from an image.
  const char* onDisk(const std::string& schema) const {
    const char* file = sqlite3_db_filename(s_->db, schema.c_str());
    if (!file || !*file) return nullptr;
    sqlite3_vfs* vfs = nullptr;
    sqlite3_file_control(s_->db, schema.c_str(), SQLITE_FCNTL_VFS_POINTER, &vfs);
    return vfs && vfs->zName && std::strcmp(vfs->zName, "memdb") == 0 ? nullptr : file;
  }

  static std::string sequencesOf(const std::string& schema) {
    return schema == "main" ? std::string("SEQUENCES") : "\"" + schema + "\".SEQUENCES";
  }

  Definition definition(const std::string& name, const std::string& schema) {
    static const std::string kMain = "SELECT LAST_NUMBER, INCREMENT_BY, rowid FROM SEQUENCES WHERE SEQUENCE_NAME = ?1";
    const std::string linked = schema == "main" ? std::string()
                                                : "SELECT LAST_NUMBER, INCREMENT_BY, rowid FROM " + sequencesOf(schema) +
                                                      " WHERE SEQUENCE_NAME = ?1";
    OwnStatementUse st(s_->ownStatement(linked.empty() ? kMain : linked));
    if (!st.get())
      throw Error::oracle(ora::SequenceNotFound, "sequence does not exist: " + name, sqlite3_errmsg(s_->db));
    sqlite3_bind_text(st.get(), 1, name.data(), int(name.size()), SQLITE_STATIC);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) throw Error::oracle(ora::SequenceNotFound, "sequence does not exist: " + name);
    if (rc != SQLITE_ROW) throw translateError(s_->db, rc, name + ".NEXTVAL");
    double step = sqlite3_column_type(st.get(), 1) == SQLITE_NULL ? 1 : sqlite3_column_double(st.get(), 1);
    return {sqlite3_column_double(st.get(), 0), step == 0 ? 1 : step, sqlite3_column_int64(st.get(), 2)};
  }

  double drawLocal(const std::string& name, const Definition& def) {
    auto it = local_.find(name);
    Drawn d = decide(it == local_.end() ? std::nullopt : std::optional<Drawn>(it->second), def);
    local_[name] = d;
    return d.last;
  }

  // One short transaction on the companion file: sessions on the same database draw one at a time
  // there, whatever they hold on the database itself. The draw is one statement committed on its
  // own: the sequence's row is moved on in place and the number it gives comes back from the same
  // write (the choice between the next number and a restart is decide()'s, written in SQL). A
  // sequence the file holds no row of yet gets its row inserted (or moved on, when another session
  // inserted it meanwhile). Its statements are prepared once per opening of the file.
  double drawShared(const std::string& file, const std::string& name, const Definition& def) {
    openShared(file);
    std::optional<double> drawn = draw(update_, name, def);
    if (!drawn) drawn = draw(insert_, name, def);
    if (!drawn) throw sharedError(SQLITE_DONE);
    return *drawn;
  }

  // A draw statement run to its end: the number it wrote is handed out only once the statement has
  // committed (stepped to its end, which also checkpoints the log as every commit does). A lock
  // another connection holds for an instant is waited out as exec() waits it out. None when the
  // statement wrote no row.
  std::optional<double> draw(sqlite3_stmt* kept, const std::string& name, const Definition& def) {
    try {
      OwnStatementUse st(kept);
      sqlite3_bind_text(st.get(), 1, name.data(), int(name.size()), SQLITE_STATIC);
      sqlite3_bind_double(st.get(), 2, def.lastNumber);
      sqlite3_bind_double(st.get(), 3, def.step);
      sqlite3_bind_int64(st.get(), 4, def.row);
      written_.reset();
      int rc = sqlite3_step(st.get());
      for (int waited = 0; (rc & 0xff) == SQLITE_BUSY && waited < 10000; waited += 2) {
        sqlite3_reset(st.get());
        sqlite3_sleep(2);
        written_.reset();
        rc = sqlite3_step(st.get());
      }
      if (rc != SQLITE_DONE) throw sharedError(rc);
      return std::exchange(written_, std::nullopt);
    } catch (...) {
      written_.reset();
      // A failed statement of its own takes its write back; nothing is left open on the file.
      if (!sqlite3_get_autocommit(shared_)) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
      }
      throw;
    }
  }

  // zv_drawn(v) on the companion file: v, kept as the number the running draw writes.
  static void drawn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    static_cast<Store*>(sqlite3_user_data(ctx))->written_ = sqlite3_value_double(argv[0]);
    sqlite3_result_value(ctx, argv[0]);
  }

  // LAST_NUMBER shows the draws. Inside a transaction of a database file it is written once the
  // transaction ends, so that drawing neither holds others' writes off nor is undone by a rollback.
  void follow(const std::string& name, const std::string& schema, double v, bool shared) {
    if (shared && s_->self->inTransaction()) {
      const std::string text = schema == "main" ? std::string(kFollowDraws)
                                                : std::string("UPDATE ") + schema + ".SEQUENCES" +
                                                      (kFollowDraws + std::strlen("UPDATE SEQUENCES"));
      for (auto& w : s_->surviving)
        if (!w.applied && w.sql == text && w.params.size() == 2 && w.params[1].value.asString() == name) {
          w.params[0].value = Value(v);
          return;
        }
      s_->deferSurviving(text, {{"V", Value(v)}, {"N", Value(name)}}, schema);
      return;
    }
    const std::string sql = "UPDATE " + sequencesOf(schema) +
                            " SET LAST_NUMBER = CASE WHEN INCREMENT_BY < 0 THEN min(LAST_NUMBER, ?2) "
                            "ELSE max(LAST_NUMBER, ?2) END WHERE SEQUENCE_NAME = ?1";
    OwnStatementUse st(s_->ownStatement(sql));
    if (!st.get()) return;  // the definition was just read: the table is there
    sqlite3_bind_text(st.get(), 1, name.data(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_double(st.get(), 2, v);
    sqlite3_step(st.get());  // busy with another session's write: the companion file has the number already
  }

  void openShared(const std::string& file) {
    std::string path = file + "-seq";
    if (shared_ && path == sharedPath_) return;
    closeShared();
    int rc = sqlite3_open_v2(path.c_str(), &shared_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      Error e = sharedError(rc);
      closeShared();
      throw e;
    }
    sharedPath_ = path;
    refuseQuotedStrings(shared_);
    sqlite3_busy_timeout(shared_, 10000);  // held for a few statements at a time
    try {
      exec("PRAGMA journal_mode=WAL");
      // A draw's commit reaches the disk before its number is handed out: the rows that carry the
      // number are synced by the database's own commit, and a power loss must not take the draw
      // back from under them (the next draw would hand the number out again).
      exec("PRAGMA synchronous=FULL");
      exec("BEGIN IMMEDIATE");
      exec("CREATE TABLE IF NOT EXISTS DRAWN (SEQUENCE_NAME TEXT PRIMARY KEY, LAST_DRAWN REAL NOT NULL, "
           "BASE REAL NOT NULL, SEQUENCE_ROW INTEGER NOT NULL)");
      exec("CREATE TABLE IF NOT EXISTS OWNER (DEV INTEGER, INO INTEGER, BORN_S INTEGER, BORN_NS INTEGER)");
      forgetAnotherFile(file);
      exec("COMMIT");
      if (int rc = sqlite3_create_function_v2(shared_, "zv_drawn", 1, SQLITE_UTF8, this, drawn, nullptr, nullptr, nullptr);
          rc != SQLITE_OK)
        throw sharedError(rc);
      keep(update_, kDrawByUpdate);
      keep(insert_, kDrawByInsert);
      keep(rollback_, "ROLLBACK");
    } catch (...) {
      sqlite3_exec(shared_, "ROLLBACK", nullptr, nullptr, nullptr);
      closeShared();
      throw;
    }
  }

  void keep(sqlite3_stmt*& st, const char* sql) {
    if (int rc = sqlite3_prepare_v3(shared_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); rc != SQLITE_OK)
      throw sharedError(rc);
  }

  // A database file made anew under the same name (another file, or the same inode born again) does
  // not inherit the draws of the old one.
  void forgetAnotherFile(const std::string& file) {
    struct statx info {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0) return;
    const sqlite3_int64 id[] = {sqlite3_int64(makedev(info.stx_dev_major, info.stx_dev_minor)),
                                sqlite3_int64(info.stx_ino),
                                (info.stx_mask & STATX_BTIME) ? sqlite3_int64(info.stx_btime.tv_sec) : 0,
                                (info.stx_mask & STATX_BTIME) ? sqlite3_int64(info.stx_btime.tv_nsec) : 0};
    Stmt st(shared_, "SELECT DEV, INO, BORN_S, BORN_NS FROM OWNER");
    if (st.step() == SQLITE_ROW) {
      bool same = true;
      for (int i = 0; i < 4; ++i) same = same && sqlite3_column_int64(st.get(), i) == id[i];
      if (same) return;
    }
    exec("DELETE FROM DRAWN");
    exec("DELETE FROM OWNER");
    Stmt in(shared_, "INSERT INTO OWNER (DEV, INO, BORN_S, BORN_NS) VALUES (?1, ?2, ?3, ?4)");
    for (int i = 0; i < 4; ++i) sqlite3_bind_int64(in.get(), i + 1, id[i]);
    if (int rc = in.step(); rc != SQLITE_DONE) throw sharedError(rc);
  }

  // Two sessions opening the companion file at once can meet in its journal-mode switch.
  void exec(const char* sql) {
    if (int rc = execWaitingOutLocks(shared_, sql, 10000); rc != SQLITE_OK) throw sharedError(rc);
  }

  Error sharedError(int rc) const {
    std::string cause = shared_ ? sqlite3_errmsg(shared_) : sqlite3_errstr(rc);
    return Error::oracle(604, "error occurred at recursive SQL level 1: sequence numbers unavailable: " + cause, cause,
                         sharedPath_);
  }

  void closeShared() {
    for (sqlite3_stmt** st : {&update_, &insert_, &rollback_}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (shared_) sqlite3_close_v2(shared_);
    shared_ = nullptr;
    sharedPath_.clear();
  }

  Session::Impl* s_;
  std::unordered_map<std::string, Drawn> local_;
  sqlite3* shared_ = nullptr;
  std::string sharedPath_;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::optional<double> written_;  // what the running draw wrote
};

void result(sqlite3_context* ctx, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 9e15) sqlite3_result_int64(ctx, sqlite3_int64(v));
  else sqlite3_result_double(ctx, v);
}

std::string nameOf(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? reinterpret_cast<const char*>(t) : "";
}

void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* store = static_cast<Store*>(sqlite3_user_data(ctx));
  try {
    std::string name = nameOf(argv[0]);
    double v = store->next(name);
    store->session().currval[name] = v;
    result(ctx, v);
  } catch (...) {
    reportFunctionError(ctx, &store->session());
  }
}

void currval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  try {
    std::string name = nameOf(argv[0]);
    auto it = s->currval.find(name);
    if (it == s->currval.end())
      throw Error::oracle(8002, "sequence " + name + ".CURRVAL is not yet defined in this session");
    result(ctx, it->second);
  } catch (...) {
    reportFunctionError(ctx, s);
  }
}

}  // namespace

void registerSequenceFunctions(sqlite3* db, Session::Impl* s) {
  sqlite3_create_function_v2(db, "zv_nextval", 1, SQLITE_UTF8, new Store(s), nextval, nullptr, nullptr,
                             [](void* p) { delete static_cast<Store*>(p); });
  sqlite3_create_function_v2(db, "zv_currval", 1, SQLITE_UTF8, s, currval, nullptr, nullptr, nullptr);
}

}  // namespace db
