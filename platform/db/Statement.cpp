#include "platform/db/Statement.h"

#include <tuple>
#include <utility>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Ddl.h"
#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"
#include "platform/db/Locks.h"
#include "platform/db/SchemaGeneration.h"
#include "platform/db/StatementImpl.h"

namespace db {

namespace {

// Who may skip the type triggers while a statement steps; put back when it ends.
class TrustScope {
 public:
  TrustScope(Session::Impl& s, const std::string* table) : s_(s), saved_(s.typesTrusted) { s.typesTrusted = table; }
  ~TrustScope() { s_.typesTrusted = saved_; }
  TrustScope(const TrustScope&) = delete;
  TrustScope& operator=(const TrustScope&) = delete;

 private:
  Session::Impl& s_;
  const std::string* saved_;
};

}  // namespace

Statement::Impl::~Impl() {
  for (auto [st, from, gen] : {std::tuple(stmt, pool, generation), std::tuple(otherStmt, otherPool, otherGeneration)}) {
    if (!st) continue;
    // A closed session's connection goes away with its last statement.
    if (alive.expired()) sqlite3_finalize(st);
    else session->impl().release(from, gen, st);
  }
}

void Statement::Impl::ensurePrepared() {
  if (stmt) return;
  // Taken after acquiring: a schema change found there empties the cache first.
  Session::Impl& s = session->impl();
  if (rw->kind == sql::Kind::Dml) {
    Session::Impl::Pool& plain = s.poolFor(rw);
    if (!plain.boundRead) {
      plain.bound = boundColumns(s, *rw);
      plain.typed = typedWrite(s, *rw);
      plain.boundRead = true;
    }
    bound = plain.bound;
    typedRw = plain.typed;
    // A write whose values the session never checks itself has no use for the plain statement.
    if (typedRw && !bound) {
      typedInUse = true;
      stmt = s.acquire(typedRw, pool);
      generation = s.cacheGeneration;
      return;
    }
  }
  stmt = s.acquire(rw, pool);
  generation = s.cacheGeneration;
}

void Statement::Impl::switchTo(bool typed) {
  std::swap(stmt, otherStmt);
  std::swap(pool, otherPool);
  std::swap(generation, otherGeneration);
  typedInUse = typed;
  if (!stmt) {
    // Prepared the first time it is needed: a write whose values the session always checks never is.
    Session::Impl& s = session->impl();
    stmt = s.acquire(typed ? typedRw : rw, pool);
    generation = s.cacheGeneration;
  }
  // A row still current (a run whose binds failed) is read and stepped on the statement running.
  if (state == State::Row && info) enter(State::Row);
  sqlite3_reset(stmt);
}

int Statement::Impl::shownColumns() { return sqlite3_column_count(stmt) - (typedInUse ? 1 : 0); }

// Inline in the first step of a run (nextOther(), run()).
[[gnu::always_inline]] inline void Statement::Impl::applyBinds() {
  trusted = false;
  if (bound) {
    use(false);
    trusted = bindColumnValues(*bound, stmt, binds);
  }
  if (!trusted) {
    use(typedRw != nullptr);
    // Numbers, most of what is bound, go to the engine here; the other kinds through bindValue.
    const Value* v = binds.data();
    for (int i = 1, n = int(binds.size()); i <= n; ++i, ++v) {
      if (v->type() == ValueType::Integer) sqlite3_bind_int64(stmt, i, v->asInt());
      else if (v->type() == ValueType::Float) sqlite3_bind_double(stmt, i, v->asDouble());
      else bindValue(stmt, i, *v);
    }
  }
  // A text compared with a DATE column is a date in the session's format, as Oracle reads it.
  for (auto& d : rw->dateBinds) {
    const Value& v = binds[d.param];
    if (v.textView().empty()) continue;
    Session::Impl& s = session->impl();
    if (isDateColumn(s, d.tables, d.column))
      sqlite3_bind_double(stmt, int(d.param + 1), fmt::nlsTextToDate(v.textView(), s.nls));
  }
}

void Statement::Impl::readColumnsFirst() {
  if (rw->kind != sql::Kind::Query && rw->kind != sql::Kind::Dml) {
    info = std::make_shared<Session::Impl::ColumnInfo>();
    return;
  }
  ensurePrepared();
  // The pool is gone when the cache was emptied since this statement was taken from it.
  const bool pooled = generation == session->impl().cacheGeneration;
  if (pooled && pool->info) {
    info = pool->info;
    return;
  }
  auto ci = std::make_shared<Session::Impl::ColumnInfo>();
  int n = shownColumns();
  ci->columns.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* decl = sqlite3_column_decltype(stmt, i);
    std::string nm = name ? name : "";
    bool keep = false;
    for (auto& q : rw->quotedNames)
      if (q == nm) { keep = true; break; }
    ci->columns[size_t(i)].name = keep ? nm : sql::upperAscii(nm);
    ci->columns[size_t(i)].declaredType = decl ? decl : "";
    ci->columns[size_t(i)].readsDates = decl && sql::equalsNoCase(std::string_view(decl).substr(0, 4), "DATE");
    if (decl) {
      const char* table = sqlite3_column_table_name(stmt, i);
      const char* origin = sqlite3_column_origin_name(stmt, i);
      ci->columns[size_t(i)].table = table ? table : "";
      ci->columns[size_t(i)].origin = origin ? origin : "";
    }
  }
  if (pooled) pool->info = ci;
  info = std::move(ci);
}

int Statement::Impl::stepFailed(int rc) {
  // A write in a transaction that has only read meets another session's open write: it waits for it
  // up to the lock timeout. A transaction that has only read sees an old snapshot once another
  // session has committed; Oracle reads what is committed, so such a transaction starts over on the
  // current state (db/Locks.h).
  if ((rc & 0xff) == SQLITE_BUSY && state == State::Fresh) {
    rc = waitForWriter(session->impl(), stmt, rc);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  }
  failStep(rc);
}

void Statement::Impl::failStep(int rc) {
  sqlite3_reset(stmt);
  enter(State::Done);
  session->impl().fail(rc, *rw);
}

void Statement::Impl::enter(State s) {
  state = s;
  const bool row = s == State::Row;
  cursor.stmt = row ? stmt : nullptr;
  cursor.columns = row ? info->columns.data() : nullptr;
  cursor.cells = row ? int(info->columns.size()) : 0;
  cursor.stepping = row && !typedInUse;
}

Statement::Statement(Statement&& other) noexcept
    : impl_(std::move(other.impl_)), cursor_(std::exchange(other.cursor_, nullptr)) {}
Statement& Statement::operator=(Statement&& other) noexcept {
  impl_ = std::move(other.impl_);
  cursor_ = std::exchange(other.cursor_, nullptr);
  return *this;
}

// Inline in park(), its one caller.
inline void Statement::Impl::makeFresh() {
  // The engine keeps a copy of a bound text or blob: one of those is let go at once, as a statement
  // given back to its pool lets go of its bindings.
  bool held = false;
  for (Value& b : binds) {
    held = held || b.type() == ValueType::Text || b.type() == ValueType::Blob;
    b = Value();
  }
  for (sqlite3_stmt* st : {stmt, otherStmt}) {
    if (!st) continue;
    sqlite3_reset(st);
    if (held) sqlite3_clear_bindings(st);
  }
  enter(State::Fresh);
  trusted = false;
}

// Inline in the destructor, its one caller: a statement prepared, run and dropped per call pays no
// call of its own for it.
inline bool Session::Impl::park(std::unique_ptr<Statement::Impl>& impl) {
  Statement::Impl& m = *impl;
  if (m.recentSlot < 0) return false;
  RecentText& slot = recentTexts[std::size_t(m.recentSlot)];
  if (slot.parked || slot.rw != m.rw) return false;
  if (m.rw->kind != sql::Kind::Query && m.rw->kind != sql::Kind::Dml) return false;
  // Whether it still stands for its text is asked when it is taken again.
  m.makeFresh();
  slot.parked.reset(impl.release());
  return true;
}

Statement::~Statement() {
  // A statement of a session still open is kept for the next prepare of its text.
  if (impl_ && !impl_->alive.expired()) impl_->session->impl().park(impl_);
}

std::size_t Statement::Impl::parameterSearched(std::string_view name) {
  const std::vector<std::string>& params = rw->params;
  const std::size_t n = params.size();
  for (std::size_t i = 0; i < n; ++i)
    if (params[i] == name || sql::equalsNoCase(params[i], name)) {
      cursor.nextBind = i + 1;
      return i;
    }
  unknownParameter(name);
}

void Statement::Impl::unknownParameter(std::string_view name) const {
  throw Error::oracle(1006, "bind variable does not exist: " + std::string(name), {}, rw->original);
}

Statement& Statement::bindSearched(std::string_view name, const Value& value) {
  Impl& m = *impl_;
  m.binds[m.parameterSearched(name)] = value;
  return *this;
}

void Statement::noSuchPosition(int position) const {
  throw Error::oracle(1006, "bind variable does not exist: " + std::to_string(position), {}, impl_->rw->original);
}

void Statement::clearBindings() {
  for (auto& b : impl_->binds) b = Value();
}

const std::vector<std::string>& Statement::parameterNames() const { return impl_->rw->spelled; }

Value Statement::parameter(std::string_view name) const {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  auto& params = impl_->rw->params;
  for (size_t i = 0; i < params.size(); ++i)
    if (sql::equalsNoCase(params[i], name)) return impl_->binds[i];
  return Value();
}

long long Statement::execute() {
  Impl& m = *impl_;
  Session& s = *m.session;
  switch (m.rw->kind) {
    case sql::Kind::Block:
      runBlock(s, *m.rw, m.binds);
      return 0;
    case sql::Kind::Commit: s.commit(); return 0;
    case sql::Kind::Rollback: s.rollback(); return 0;
    case sql::Kind::Ignored: return 0;
    case sql::Kind::LockTable: lockTables(s, *m.rw); return 0;
    case sql::Kind::Ddl: {
      if (s.impl().link.empty() && runTableDdl(s, m.rw->original)) return 0;
      SchemaChangeScope changed;
      s.impl().tableShapes.clear();
      return run();
    }
    default: break;
  }
  return run();
}

long long Statement::run() {
  Impl& m = *impl_;
  Session& s = *m.session;
  m.ensurePrepared();
  sqlite3_reset(m.stmt);
  m.applyBinds();
  m.enter(Impl::State::Fresh);
  // The rows a run steps over are nobody's to read: the cursor stays without a row.
  {
    TrustScope trust(s.impl(), m.trusted ? &m.bound->table : nullptr);
    while (m.step() == SQLITE_ROW) m.state = Impl::State::Row;
  }
  m.enter(Impl::State::Done);
  long long changed = m.shownColumns() == 0 ? sqlite3_changes64(s.handle()) : 0;
  sqlite3_reset(m.stmt);
  return changed;
}

bool Statement::rowsEnded(int rc) {
  static_assert(kRow == SQLITE_ROW && kInteger == SQLITE_INTEGER && kFloat == SQLITE_FLOAT && kText == SQLITE_TEXT &&
                kBlob == SQLITE_BLOB && kNull == SQLITE_NULL);
  Impl& m = *impl_;
  if (rc != SQLITE_DONE) m.failStep(rc);
  m.enter(Impl::State::Done);
  sqlite3_reset(m.stmt);
  return false;
}

bool Statement::nextOther() {
  Impl& m = *impl_;
  if (m.state == Impl::State::Row && !m.typedInUse) {
    // A row after the first while the session trusts the values of a statement running around this
    // one: the step is untrusted, as every query's is, and the trust put back after it.
    Session::Impl& si = m.session->impl();
    const std::string* trusted = std::exchange(si.typesTrusted, nullptr);
    const int rc = sqlite3_step(m.stmt);
    si.typesTrusted = trusted;
    if (rc == SQLITE_ROW) return true;
    return rowsEnded(rc);
  }
  Session& s = *m.session;
  if (m.rw->kind != sql::Kind::Query && m.rw->kind != sql::Kind::Dml) {
    if (m.state == Impl::State::Fresh) execute();
    m.enter(Impl::State::Done);
    return false;
  }
  if (m.state == Impl::State::Done) return false;
  if (m.state == Impl::State::Fresh) {
    if (m.rw->forUpdate) lockForUpdate(s, *m.rw);
    m.ensurePrepared();  // a fresh statement's engine statement is reset already
    m.applyBinds();
    m.readColumns();
  }
  int rc;
  {
    TrustScope trust(s.impl(), nullptr);
    rc = m.step();
    // The rows the typed form returns are no rows of the statement's own.
    while (rc == SQLITE_ROW && m.typedInUse && m.shownColumns() == 0) rc = m.step();
  }
  if (rc == SQLITE_ROW) {
    m.enter(Impl::State::Row);
    return true;
  }
  m.enter(Impl::State::Done);
  sqlite3_reset(m.stmt);
  return false;
}

void Statement::reset() {
  // Only a statement on a row has an engine statement to reset: every way out of the rows (their
  // end, a failed step, a run) resets it already, and a fresh one has not stepped.
  if (impl_->stmt && impl_->state == Impl::State::Row) sqlite3_reset(impl_->stmt);
  impl_->enter(Impl::State::Fresh);
}

bool Statement::current() const {
  const Impl& m = *impl_;
  return !m.alive.expired() && m.schema == schemaGeneration() && m.routines == Routines::global().generation() &&
         (!m.stmt || m.generation == m.session->impl().cacheGeneration);
}

Session& Statement::session() const { return *impl_->session; }

bool Statement::isQuery() const {
  if (impl_->rw->kind != sql::Kind::Query && impl_->rw->kind != sql::Kind::Dml) return false;
  impl_->ensurePrepared();
  return impl_->shownColumns() > 0;
}
bool Statement::isBlock() const { return impl_->rw->kind == sql::Kind::Block; }

int Statement::columnCount() const {
  impl_->readColumns();
  return int(impl_->info->columns.size());
}

const std::vector<Column>& Statement::columns() const {
  impl_->readColumns();
  return impl_->info->columns;
}

int Statement::columnIndex(std::string_view name) const {
  auto& cols = columns();
  for (size_t i = 0; i < cols.size(); ++i)
    if (sql::equalsNoCase(cols[i].name, name)) return int(i);
  return -1;
}

Value Statement::otherValue(sqlite3_value* cell) const { return valueOf(cell); }

Value Statement::value(std::string_view column) const {
  int i = columnIndex(column);
  if (i < 0)
    throw Error::oracle(ora::InvalidIdentifier, "\"" + std::string(column) + "\": invalid identifier", {},
                        impl_->rw->original);
  return value(i);
}

double Statement::otherNumber(int column) const { return columnValue(impl_->stmt, column).asDouble(); }

void Statement::readRow(RowCell* out) const {
  impl_->readColumns();
  const Impl& m = *impl_;
  const std::size_t n = m.info->columns.size();
  if (m.state != Impl::State::Row) {
    for (std::size_t c = 0; c < n; ++c) out[c] = RowCell{};
    return;
  }
  // One engine call per cell; the type and the bytes are then read off the value itself.
  for (std::size_t c = 0; c < n; ++c) {
    sqlite3_value* v = sqlite3_column_value(m.stmt, int(c));
    RowCell& o = out[c];
    o.size = 0;
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        o.type = ValueType::Integer;
        o.integer = sqlite3_value_int64(v);
        break;
      case SQLITE_FLOAT:
        o.type = ValueType::Float;
        o.number = sqlite3_value_double(v);
        break;
      case SQLITE_TEXT:
        o.type = ValueType::Text;
        o.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        o.size = std::uint32_t(sqlite3_value_bytes(v));
        break;
      case SQLITE_BLOB:
        o.type = ValueType::Blob;
        o.bytes = sqlite3_value_blob(v);
        o.size = std::uint32_t(sqlite3_value_bytes(v));
        break;
      default:
        o.type = ValueType::Null;
        o.integer = 0;
        break;
    }
  }
}

const std::string& Statement::sql() const { return impl_->rw->original; }

}  // namespace db
