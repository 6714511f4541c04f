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
  std::shared_ptr<const BoundColumns> bound;  // null: the session cannot check the values it binds
  bool trusted = false;                       // the values bound last were converted by the session
  // The write that puts its rows in form (ColumnTypes.h), run when the values bound are not checked;
  // null when the write needs nothing of the session. While it runs, `stmt`, `pool` and `generation`
  // are its own and `other*` hold the plain statement's (and the other way round).
  std::shared_ptr<const sql::Rewritten> typedRw;
  bool typedInUse = false;
  sqlite3_stmt* otherStmt = nullptr;
  Session::Impl::Pool* otherPool = nullptr;
  std::uint64_t otherGeneration = 0;
  std::weak_ptr<const bool> alive;  // the session's: a statement may outlive it
  std::uint64_t schema = 0;         // schema and routine generations it was prepared under
  std::uint64_t routines = 0;
  // Fresh: not run since prepared, reset or parked; its engine statements are reset. Set by
  // enter(), which keeps the cursor in step.
  enum class State { Fresh, Row, Done } state = State::Fresh;
  Cursor cursor;  // what next() and the cell readers look at inline (Statement.h)
  int recentSlot = -1;  // the session's slot of its text (Session::Impl::recentTexts); -1: none
  ~Impl();
  void enter(State s);  // the state, and the cursor with it
  // What the cursor holds for the statement's life, set once when the statement is made.
  void readyCursor() {
    cursor.typesTrusted = &session->impl().typesTrusted;
    cursor.binds = binds.data();  // sized by the statement's parameters when it was made, and never again
    cursor.bindCount = binds.size();
    cursor.params = rw->paramsApartInCase ? rw->params.data() : nullptr;
  }
  // The parameter a name binds, looked for from the first (Statement::bind); ORA-01006 when none.
  std::size_t parameterSearched(std::string_view name);
  void makeFresh();  // as prepared: engine statements reset, binds NULL, no row (to be parked)
  void ensurePrepared();
  void applyBinds();
  // Makes the plain or the typed statement the one that runs.
  void use(bool typed) {
    if (typed != typedInUse) switchTo(typed);
  }
  void switchTo(bool typed);
  int shownColumns();    // of the statement running, without the one the typed form adds
  void readColumns() {
    if (!info) readColumnsFirst();
  }
  void readColumnsFirst();
  // Runs one step, translating errors.
  int step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) [[likely]]
      return rc;
    return stepFailed(rc);
  }
  int stepFailed(int rc);  // a step that yielded neither a row nor the end: a snapshot too old, or an error
  [[noreturn]] void unknownParameter(std::string_view name) const;
  [[noreturn]] void failStep(int rc);  // a step that failed: the statement is done, its error raised
};

// Inline in the prepare that takes a statement up again. The cursor was readied when the statement
// was made (Impl::readyCursor) and is as it was.
inline Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), cursor_(&impl_->cursor) {}

}  // namespace db
