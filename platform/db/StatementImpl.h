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
  enum class State { Fresh, Row, Done } state = State::Fresh;
  ~Impl();
  void ensurePrepared();
  void applyBinds();
  void readColumns();
  int step();  // runs one step, translating errors
};

}  // namespace db
