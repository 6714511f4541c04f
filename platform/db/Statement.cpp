#include "platform/db/Statement.h"

#include "platform/db/Lexer.h"
#include "platform/db/StatementImpl.h"

namespace db {

Statement::Impl::~Impl() {
  if (stmt) session->impl().release(rw->text, stmt);
}

void Statement::Impl::ensurePrepared() {
  if (!stmt) stmt = session->impl().acquire(rw->text, *rw);
}

void Statement::Impl::applyBinds() {
  for (size_t i = 0; i < binds.size(); ++i) bindValue(stmt, int(i + 1), binds[i]);
}

void Statement::Impl::readColumns() {
  if (columnsReady) return;
  columnsReady = true;
  if (rw->kind != sql::Kind::Query && rw->kind != sql::Kind::Dml) return;
  ensurePrepared();
  int n = sqlite3_column_count(stmt);
  columns.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* decl = sqlite3_column_decltype(stmt, i);
    std::string nm = name ? name : "";
    bool keep = false;
    for (auto& q : rw->quotedNames)
      if (q == nm) { keep = true; break; }
    columns[size_t(i)].name = keep ? nm : sql::upperAscii(nm);
    columns[size_t(i)].declaredType = decl ? decl : "";
  }
}

int Statement::Impl::step() {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  Session::Impl& s = session->impl();
  sqlite3_reset(stmt);
  state = State::Done;
  s.fail(rc, *rw);
}

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement& Statement::bind(std::string_view name, const Value& value) {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  auto& params = impl_->rw->params;
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i] == name || sql::equalsNoCase(params[i], name)) {
      impl_->binds[i] = value;
      return *this;
    }
  throw Error::oracle(1006, "bind variable does not exist: " + std::string(name), {}, impl_->rw->original);
}

Statement& Statement::bind(int position, const Value& value) {
  if (position < 1 || size_t(position) > impl_->binds.size())
    throw Error::oracle(1006, "bind variable does not exist: " + std::to_string(position), {},
                        impl_->rw->original);
  impl_->binds[size_t(position - 1)] = value;
  return *this;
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
    default: break;
  }
  m.ensurePrepared();
  sqlite3_reset(m.stmt);
  m.applyBinds();
  while (m.step() == SQLITE_ROW) {
  }
  m.state = Impl::State::Done;
  long long changed = sqlite3_column_count(m.stmt) == 0 ? sqlite3_changes64(s.handle()) : 0;
  sqlite3_reset(m.stmt);
  return changed;
}

bool Statement::next() {
  Impl& m = *impl_;
  if (m.rw->kind != sql::Kind::Query && m.rw->kind != sql::Kind::Dml) {
    if (m.state == Impl::State::Fresh) execute();
    m.state = Impl::State::Done;
    return false;
  }
  if (m.state == Impl::State::Done) return false;
  if (m.state == Impl::State::Fresh) {
    m.ensurePrepared();
    sqlite3_reset(m.stmt);
    m.applyBinds();
    m.readColumns();
  }
  if (m.step() == SQLITE_ROW) {
    m.state = Impl::State::Row;
    return true;
  }
  m.state = Impl::State::Done;
  sqlite3_reset(m.stmt);
  return false;
}

void Statement::reset() {
  if (impl_->stmt) sqlite3_reset(impl_->stmt);
  impl_->state = Impl::State::Fresh;
}

bool Statement::isQuery() const {
  if (impl_->rw->kind != sql::Kind::Query && impl_->rw->kind != sql::Kind::Dml) return false;
  impl_->ensurePrepared();
  return sqlite3_column_count(impl_->stmt) > 0;
}
bool Statement::isBlock() const { return impl_->rw->kind == sql::Kind::Block; }

int Statement::columnCount() const {
  impl_->readColumns();
  return int(impl_->columns.size());
}

const std::vector<Column>& Statement::columns() const {
  impl_->readColumns();
  return impl_->columns;
}

int Statement::columnIndex(std::string_view name) const {
  auto& cols = columns();
  for (size_t i = 0; i < cols.size(); ++i)
    if (sql::equalsNoCase(cols[i].name, name)) return int(i);
  return -1;
}

Value Statement::value(int column) const {
  Impl& m = *impl_;
  if (m.state != Impl::State::Row || column < 0 || column >= sqlite3_column_count(m.stmt)) return Value();
  Value v = columnValue(m.stmt, column);
  if (v.type() == ValueType::Integer || v.type() == ValueType::Float) {
    const std::string& decl = m.columns[size_t(column)].declaredType;
    if (decl.size() >= 4 && sql::equalsNoCase(decl.substr(0, 4), "DATE")) return Value::dateTime(v.asDouble());
  }
  return v;
}

Value Statement::value(std::string_view column) const {
  int i = columnIndex(column);
  if (i < 0)
    throw Error::oracle(ora::InvalidIdentifier, "\"" + std::string(column) + "\": invalid identifier", {},
                        impl_->rw->original);
  return value(i);
}

const std::string& Statement::sql() const { return impl_->rw->original; }

}  // namespace db
