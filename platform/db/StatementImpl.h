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
  std::vector<Column> columns;
  bool columnsReady = false;
  enum class State { Fresh, Row, Done } state = State::Fresh;
  ~Impl();
  void ensurePrepared();
  void applyBinds();
  void readColumns();
  int step();  // runs one step, translating errors
};

}  // namespace db
