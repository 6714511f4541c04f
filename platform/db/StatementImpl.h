#pragma once
#include <memory>
#include <vector>

#include "platform/db/SessionImpl.h"
#include "platform/db/Statement.h"

namespace db {

struct Statement::Impl {
  Session* session = nullptr;
  std::shared_ptr<const sql::Rewritten> rw;
  sqlite3_stmt* stmt = nullptr;
  std::vector<Value> binds;
  Session::Impl::Pool* pool = nullptr;
  std::uint64_t generation = 0;
  std::shared_ptr<const Session::Impl::ColumnInfo> info;
  std::shared_ptr<const BoundColumns> bound;  // null: the table's trigger keeps the types alone
  bool trusted = false;                       // the values bound last were converted by the session
  std::vector<Value> scratch;
  std::weak_ptr<const bool> alive;  // the session's: a statement may outlive it
  std::uint64_t schema = 0;         // schema and routine generations it was prepared under
  std::uint64_t routines = 0;
  enum class State { Fresh, Row, Done } state = State::Fresh;
  ~Impl();
  void ensurePrepared();
  void applyBinds();
  void readColumns();
  int step();  // runs one step, translating errors
};

}  // namespace db
