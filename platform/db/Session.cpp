#include "platform/db/Session.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Dates.h"
#include "platform/db/Lexer.h"
#include "platform/db/Locks.h"
#include "platform/db/Routines.h"
#include "platform/db/SchemaGeneration.h"
#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionImpl.h"
#include "platform/sys/Log.h"
#include "platform/db/StatementImpl.h"
#include "platform/db/Users.h"

namespace db {

int execWaitingOutLocks(sqlite3* db, const char* sql, int maxMs) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  for (int waited = 0; (rc & 0xff) == SQLITE_BUSY && waited < maxMs; waited += 2) {
    sqlite3_sleep(2);
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  }
  return rc;
}

void Session::Impl::exec(const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (msg) sqlite3_free(msg);
  if (rc != SQLITE_OK) throw translateError(db, rc, sql);
}

Session::Impl::Pool& Session::Impl::poolFor(const std::shared_ptr<const sql::Rewritten>& owner) {
  syncRoutines();
  // Statements prepared before a schema change would still report the old columns until stepped.
  if (std::uint64_t schema = schemaGeneration(); schema != schemaSeen) {
    clearCache();
    schemaSeen = schema;
  }
  const sql::Rewritten& rw = *owner;
  // Texts built with their values written in would keep a pool each for the session's life.
  if (cache.size() >= Session::kPooledTexts && !cache.count(&rw)) clearCache();
  Pool& pool = cache[&rw];
  if (!pool.owner) pool.owner = owner;
  return pool;
}

sqlite3_stmt* Session::Impl::acquire(const std::shared_ptr<const sql::Rewritten>& owner, Pool*& pool) {
  pool = &poolFor(owner);
  const sql::Rewritten& rw = *owner;
  if (!pool->idle.empty()) {
    sqlite3_stmt* st = pool->idle.back();
    pool->idle.pop_back();
    return st;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db, rw.text.c_str(), int(rw.text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    fail(rc, rw);
  }
  return st;
}

// Inline in the prepare of a recent text, which each call of a statement prepared per call makes.
[[gnu::always_inline]] inline std::size_t Session::Impl::recentSlot(std::string_view sql, std::uint64_t routines) {
  // The text prepared last, most often the one prepared again (a statement prepared per call in a
  // loop), is looked at before any hash: a text is only ever held in the slot of its hash.
  if (const RecentText& last = recentTexts[lastSlot];
      last.rw && last.routines == routines && last.rw->original == sql) [[likely]]
    return lastSlot;
  return hashedSlot(sql, routines);
}

std::size_t Session::Impl::hashedSlot(std::string_view sql, std::uint64_t routines) {
  // A slot by the length and three words of the text: cheaper than hashing it whole, and a text
  // that shares its slot with another is only looked up in the process-wide cache again.
  std::uint64_t h = sql.size();
  if (sql.size() >= 8) {
    std::uint64_t words[3];
    std::memcpy(&words[0], sql.data(), 8);
    std::memcpy(&words[1], sql.data() + sql.size() / 2 - 4, 8);
    std::memcpy(&words[2], sql.data() + sql.size() - 8, 8);
    h = (h ^ words[0]) * 0x9E3779B97F4A7C15ull;
    h = (h ^ words[1]) * 0x9E3779B97F4A7C15ull;
    h = (h ^ words[2]) * 0x9E3779B97F4A7C15ull;
  }
  const std::size_t at = (h >> 32) % recentTexts.size();
  lastSlot = at;
  const RecentText& slot = recentTexts[at];
  if (slot.rw && slot.routines == routines && slot.rw->original == sql) [[likely]]
    return at;
  takeSlotOver(at, sql, routines);
  return at;
}

void Session::Impl::takeSlotOver(std::size_t at, std::string_view sql, std::uint64_t routines) {
  RecentText& slot = recentTexts[at];
  auto rw = sql::rewrite(sql);
  slot.parked.reset();
  slot.rw = std::move(rw);
  slot.routines = routines;
}

namespace {
// Whether a statement made earlier may run again as it is: neither the schema, the routines nor the
// session's statement cache moved on since it was prepared.
bool standsForItsText(const Statement::Impl& m, const Session::Impl& s, std::uint64_t routines) {
  return m.schema == schemaGeneration() && m.routines == routines &&
         (!m.stmt || m.generation == s.cacheGeneration) && (!m.otherStmt || m.otherGeneration == s.cacheGeneration);
}
}  // namespace

inline std::unique_ptr<Statement::Impl> Session::Impl::takeParked(std::size_t slot, std::uint64_t routines) {
  std::unique_ptr<Statement::Impl> impl(recentTexts[slot].parked.release());
  if (impl && !standsForItsText(*impl, *this, routines)) impl.reset();
  return impl;
}

void Session::Impl::ParkedDelete::operator()(Statement::Impl* impl) const { delete impl; }

void Session::Impl::release(Pool* pool, std::uint64_t generation, sqlite3_stmt* st) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (generation == cacheGeneration && pool->idle.size() < 4) pool->idle.push_back(st);
  else sqlite3_finalize(st);
}

std::size_t Session::pooledTexts() const { return impl_->cache.size(); }

sqlite3_stmt* Session::Impl::ownStatement(const std::string& sqliteText) {
  if (auto it = ownStatements.find(sqliteText); it != ownStatements.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sqliteText.c_str(), int(sqliteText.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  ownStatements.emplace(sqliteText, st);
  return st;
}

void Session::Impl::clearCache() {
  // Parked statements first: they give their engine statements back to the pools emptied below.
  for (auto& slot : recentTexts) slot.parked.reset();
  for (auto& [text, st] : ownStatements) sqlite3_finalize(st);
  ownStatements.clear();
  for (auto& [k, pool] : cache)
    for (auto* st : pool.idle) sqlite3_finalize(st);
  cache.clear();
  dateColumns.clear();
  ++cacheGeneration;
}

void Session::Impl::fail(int rc, const sql::Rewritten& rw) {
  if (pendingError) {
    Error e = std::move(*pendingError);
    pendingError.reset();
    throw e;
  }
  throw translateError(db, rc, rw.original);
}

void Session::Impl::syncRoutines() {
  std::uint64_t gen = Routines::global().generation();
  if (gen == routinesGeneration) return;
  routinesGeneration = gen;
  registerRoutineFunctions(db, this);
}

void Session::Impl::flushSurviving() {
  auto pending = std::move(surviving);
  surviving.clear();
  for (auto& w : pending) {
    if (w.applied) continue;  // committed with the transaction
    try {
      self->execute(w.sql, w.params);
    } catch (const Error& e) {
      // The caller's work is finished and stays so; the lost write is told, never dropped unseen.
      sys::log("Escrita que devia sobreviver à transação falhou: " + e.oracleText());
      survivingFailures.push_back(e);
    }
  }
}

void Session::Impl::deferSurviving(std::string sql, Params params, std::string schema) {
  surviving.push_back({std::move(sql), std::move(params), false, std::move(schema)});
}

void Session::Impl::writeDeferredIntoTransaction() {
  for (auto& w : surviving) {
    if (w.applied || w.deferredOn.empty() || sqlite3_txn_state(db, w.deferredOn.c_str()) != SQLITE_TXN_WRITE) continue;
    try {
      self->execute(w.sql, w.params);
      w.applied = true;
    } catch (const Error&) {
      // Written after the transaction's end, as when it held no write lock.
    }
  }
}

void Session::Impl::deferredLostWithTransaction() {
  if (sqlite3_get_autocommit(db) == 0) return;  // still open: the writes are in it
  for (auto& w : surviving)
    if (!w.deferredOn.empty()) w.applied = false;
}

void Session::Impl::reapplySurviving(std::size_t mark) {
  for (std::size_t i = mark; i < surviving.size(); ++i) surviving[i].applied = false;
  if (!self->inTransaction()) return;
  for (std::size_t i = mark; i < surviving.size(); ++i) {
    try {
      self->execute(surviving[i].sql, surviving[i].params);
      surviving[i].applied = true;
    } catch (const Error&) {
      // Runs again once the transaction has ended; a failure then is reported there.
    }
  }
}

void refuseQuotedStrings(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

namespace {
// Oracle's one-row table; the module also writes to it ("UPDATE DUAL SET DUMMY = DUMMY").
void ensureDual(Session::Impl& m) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(m.db, "SELECT 1 FROM sqlite_master WHERE name = 'DUAL'", -1, &st, nullptr);
  bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (!found) m.exec("CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES ('X')");
}
}  // namespace

namespace {
void noteRowWrite(void* p, int, const char* schema, const char* table, sqlite3_int64 rowid) {
  auto& m = *static_cast<Session::Impl*>(p);
  ++m.rowWrites;
  if (!table || (schema && std::strcmp(schema, "main") != 0)) return;
  if (m.writtenRows >= Session::Impl::kWrittenRowsKept) {
    m.written.clear();
    m.lastWritten = nullptr;
    m.writtenRows = 0;
    m.writtenForgotten = m.rowWrites;
  }
  // Rows of one table come in runs: its map is looked up again only when the table changes.
  if (!m.lastWritten || m.lastWrittenName != table) {
    m.lastWrittenName = table;
    m.lastWritten = &m.written[m.lastWrittenName];
  }
  auto [it, added] = m.lastWritten->try_emplace(rowid, m.rowWrites);
  if (added) ++m.writtenRows;
  else it->second = m.rowWrites;
}
}  // namespace

std::uint64_t Session::rowWrites() const { return impl_->rowWrites; }

namespace {
std::string rowLeftKey(std::string_view table, std::int64_t rowid) {
  std::string key = sql::upperAscii(std::string(table));
  key += '\x01';
  key += std::to_string(rowid);
  return key;
}
}  // namespace

void rememberRowLeft(Session& session, std::string_view table, std::int64_t rowid, RowLeft row) {
  Session::Impl& m = session.impl();
  auto& rows = m.rowsLeft;
  if (rows.size() >= Session::Impl::kRowsLeftKept) rows.clear();
  row.transaction = session.inTransaction() ? m.transactionEnds + 1 : 0;
  rows[rowLeftKey(table, rowid)] = std::move(row);
}

const RowLeft* rowLeft(const Session& session, std::string_view table, std::int64_t rowid) {
  const auto& rows = session.impl().rowsLeft;
  auto it = rows.find(rowLeftKey(table, rowid));
  return it == rows.end() ? nullptr : &it->second;
}

std::uint64_t Session::lastWriteOf(std::string_view table, std::int64_t rowid) const {
  const Impl& m = *impl_;
  for (const auto& [name, rows] : m.written)
    if (name.size() == table.size() && sql::equalsNoCase(name, table)) {
      auto it = rows.find(rowid);
      if (it != rows.end()) return it->second;
      break;
    }
  return m.writtenForgotten;
}

Session::Session(const std::string& path, SessionOptions options) : impl_(std::make_unique<Impl>()) {
  noteSchemaChange();  // a new database, perhaps where a closed one lived
  Impl& m = *impl_;
  m.self = this;
  m.path = path;
  m.user = sql::upperAscii(options.user);
  m.clockOffset = options.clockOffsetDays;
  m.lockTimeout = options.lockTimeoutSeconds;
  m.localClock = [] { return dates::localNow(); };
  noteSessionOpen(m);
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (options.create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &m.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string detail = m.db ? sqlite3_errmsg(m.db) : "out of memory";
    sqlite3_close(m.db);
    m.db = nullptr;
    noteSessionClosed(m);
    throw Error::oracle(12154, "TNS:could not resolve the connect identifier specified: " + detail, detail, path);
  }
  sqlite3_extended_result_codes(m.db, 1);
  refuseQuotedStrings(m.db);
  try {
    // A write waits for another session's write up to the lock timeout, also while the session is
    // set up (two programs starting on one file at once).
    sqlite3_busy_handler(m.db, busyWait, &m);
    if (path != ":memory:" && !path.empty()) {
      const int rc = execWaitingOutLocks(m.db, "PRAGMA journal_mode=WAL", std::max(5000, int(m.lockTimeout * 1000)));
      if (rc != SQLITE_OK) throw translateError(m.db, rc, "PRAGMA journal_mode=WAL");
    }
    m.exec("PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON; PRAGMA recursive_triggers=OFF");
    sqlite3_update_hook(m.db, noteRowWrite, &m);
    registerOracleFunctions(m.db, &m);
    registerSessionFunctions(m.db, &m);
    registerColumnTypeFunctions(m.db, &m);
    m.syncRoutines();
    ensureDual(m);
    m.uid = users::lookUp(*this, m.user, options.password);
  } catch (...) {
    m.clearCache();  // what the set-up's statements left parked
    sqlite3_close_v2(m.db);
    m.db = nullptr;
    noteSessionClosed(m);
    throw;
  }
}

void forgetSession(Session& session);

Session::~Session() {
  forgetSession(*this);
  if (impl_) noteSessionClosed(*impl_);
  if (!impl_ || !impl_->db) return;
  impl_->alive.reset();
  try {
    if (inTransaction()) rollback();
  } catch (...) {
  }
  impl_->clearCache();
  impl_->tableLocks.reset();
  sqlite3_close_v2(impl_->db);
}

const std::string& Session::path() const { return impl_->path; }
sqlite3* Session::handle() const { return impl_->db; }

namespace {
// A statement new to its holder, of the rewrite it was given.
Statement madeNew(Session& session, std::unique_ptr<Statement::Impl> impl, std::uint64_t routines) {
  impl->session = &session;
  impl->alive = session.impl().alive;
  impl->schema = schemaGeneration();
  impl->routines = routines;
  impl->binds.resize(impl->rw->params.size());
  impl->readyCursor();
  return Statement(std::move(impl));
}

// A text of the session's own file without options: the statement parked in its slot of recent
// texts when it still stands for the text, a new one of the slot's rewrite otherwise.
Statement madeRecent(Session& session, std::size_t slot, std::uint64_t routines) {
  auto impl = std::make_unique<Statement::Impl>();
  impl->rw = session.impl().recentTexts[slot].rw;
  impl->recentSlot = int(slot);
  return madeNew(session, std::move(impl), routines);
}

// Inline in Session::prepare: a statement prepared per call pays no call of its own for it.
[[gnu::always_inline]] inline Statement preparedRecent(Session& session, std::string_view sql, std::uint64_t routines) {
  Session::Impl& s = session.impl();
  const std::size_t slot = s.recentSlot(sql, routines);
  if (auto parked = s.takeParked(slot, routines)) [[likely]]
    return Statement(std::move(parked));
  return madeRecent(session, slot, routines);
}
}  // namespace

Statement Session::prepare(std::string_view sql) {
  const std::uint64_t routines = Routines::global().generation();
  if (impl_->link.empty()) [[likely]]
    return preparedRecent(*this, sql, routines);
  static const sql::RewriteOptions none;
  return prepareWithOptions(*this, sql, none);
}

Statement prepareWithOptions(Session& session, std::string_view sql, const sql::RewriteOptions& options) {
  Session::Impl& s = session.impl();
  const std::uint64_t routines = Routines::global().generation();
  if (!s.link.empty() && options.link.empty()) {
    sql::RewriteOptions atLink = options;
    atLink.link = s.link;
    auto impl = std::make_unique<Statement::Impl>();
    impl->rw = sql::rewrite(sql, atLink);
    return madeNew(session, std::move(impl), routines);
  }
  if (options.variables.empty() && options.link.empty()) return preparedRecent(session, sql, routines);
  auto impl = std::make_unique<Statement::Impl>();
  impl->rw = sql::rewrite(sql, options);
  return madeNew(session, std::move(impl), routines);
}

long long Session::execute(std::string_view sql, const Params& params) {
  Statement st = prepare(sql);
  for (auto& p : params) st.bind(p.name, p.value);
  return st.execute();
}

ResultSet Session::query(std::string_view sql, const Params& params) {
  Statement st = prepare(sql);
  for (auto& p : params) st.bind(p.name, p.value);
  ResultSet rs;
  while (st.next()) {
    if (rs.columns.empty()) rs.columns = st.columns();
    std::vector<Value> row;
    row.reserve(size_t(st.columnCount()));
    for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.value(i));
    rs.rows.push_back(std::move(row));
  }
  if (rs.columns.empty()) rs.columns = st.columns();
  return rs;
}

Value Session::scalar(std::string_view sql, const Params& params) {
  Statement st = prepare(sql);
  for (auto& p : params) st.bind(p.name, p.value);
  if (!st.next() || st.columnCount() == 0) return Value();
  return st.value(0);
}

bool Session::inTransaction() const { return sqlite3_get_autocommit(impl_->db) == 0; }

void Session::startTransaction() {
  if (!inTransaction()) impl_->exec("BEGIN");
}

void Session::commit() {
  // Counted once it is done: a COMMIT that fails leaves the transaction for its caller (or the
  // block that ran it) to undo.
  if (inTransaction()) {
    // The sequences' LAST_NUMBER goes with a transaction that writes the database anyway: its one
    // synced commit carries it, instead of a second commit of its own after this one.
    impl_->writeDeferredIntoTransaction();
    try {
      impl_->exec("COMMIT");
    } catch (...) {
      impl_->deferredLostWithTransaction();
      throw;
    }
  }
  ++impl_->transactionEnds;
  impl_->blockSavepoints = 0;
  releaseTableLocks(*impl_);
  impl_->flushSurviving();
}

void Session::rollback() {
  // What the transaction's saves left is undone with it.
  std::erase_if(impl_->rowsLeft, [open = impl_->transactionEnds + 1](const auto& row) { return row.second.transaction == open; });
  ++impl_->transactionEnds;
  for (auto& w : impl_->surviving) w.applied = false;
  if (inTransaction()) impl_->exec("ROLLBACK");
  impl_->blockSavepoints = 0;
  releaseTableLocks(*impl_);
  impl_->flushSurviving();
}

void Session::executeSurviving(std::string_view sql, const Params& params) {
  if (!inTransaction()) {
    execute(sql, params);
    return;
  }
  Impl::SurvivingWrite w{std::string(sql), params, false, {}};
  try {
    execute(sql, params);
    w.applied = true;
  } catch (const Error& e) {
    // Another session's write holds the database: the write waits for the transaction's end.
    if (e.oracleCode() != 54) throw;
  }
  impl_->surviving.push_back(std::move(w));
}

std::vector<Error> Session::takeSurvivingFailures() {
  return std::exchange(impl_->survivingFailures, {});
}

const std::string& Session::user() const { return impl_->user; }
std::int64_t Session::uid() const { return impl_->uid; }
double Session::company() const { return impl_->company; }
void Session::setCompany(double code) { impl_->company = code; }
double Session::clockOffset() const { return impl_->clockOffset; }
void Session::setClockOffset(double days) { impl_->clockOffset = days; }
double Session::now() const { return impl_->localClock() + impl_->clockOffset; }
void Session::setLocalClock(std::function<double()> clock) { impl_->localClock = std::move(clock); }
const Nls& Session::nls() const { return impl_->nls; }
void Session::setNls(Nls nls) { impl_->nls = std::move(nls); }
double Session::lockTimeout() const { return impl_->lockTimeout; }
void Session::setLockTimeout(double seconds) { impl_->lockTimeout = seconds; }
void Session::setLockWait(LockWait wait) { impl_->lockWait = std::move(wait); }
bool Session::replicationEnabled() const { return impl_->replication; }
void Session::setReplicationEnabled(bool enabled) { impl_->replication = enabled; }

const std::string& Session::activeLink() const { return impl_->link; }

void Session::attachLink(const std::string& name, const std::string& path) {
  SchemaChangeScope changed;  // the link's tables become visible
  Statement st = prepare("SELECT 1 FROM DUAL");  // keeps the routine functions in step
  sqlite3_stmt* raw = nullptr;
  std::string sql = "ATTACH DATABASE ?1 AS \"" + sql::upperAscii(name) + "\"";
  sqlite3_prepare_v2(impl_->db, sql.c_str(), -1, &raw, nullptr);
  sqlite3_bind_text(raw, 1, path.c_str(), int(path.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(raw);
  sqlite3_finalize(raw);
  if (rc != SQLITE_DONE) throw translateError(impl_->db, rc, sql);
}

std::vector<unsigned char> Session::serialize() const {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(impl_->db, "main", &size, 0);
  if (!data) throw translateError(impl_->db, SQLITE_NOMEM, "serialize");
  std::vector<unsigned char> out(data, data + size);
  sqlite3_free(data);
  return out;
}

void Session::deserialize(const std::vector<unsigned char>& image) {
  // Another database: its rowids are other rows.
  impl_->written.clear();
  impl_->rowsLeft.clear();
  impl_->lastWritten = nullptr;
  impl_->writtenRows = 0;
  SchemaChangeScope changed;
  impl_->clearCache();
  auto* buf = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  std::copy(image.begin(), image.end(), buf);
  int rc = sqlite3_deserialize(impl_->db, "main", buf, sqlite3_int64(image.size()), sqlite3_int64(image.size()),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) throw translateError(impl_->db, rc, "deserialize");
  impl_->uid = users::lookUp(*this, impl_->user, std::nullopt);
}

int ResultSet::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (sql::equalsNoCase(columns[i].name, name)) return int(i);
  return -1;
}

const Value& ResultSet::at(std::size_t row, std::string_view column) const {
  int c = columnIndex(column);
  if (c < 0 || row >= rows.size())
    throw Error::oracle(ora::InvalidIdentifier, "\"" + std::string(column) + "\": invalid identifier");
  return rows[row][size_t(c)];
}

}  // namespace db
