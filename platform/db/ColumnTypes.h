#pragma once
// Oracle's column types kept on every write to the tables: NUMBER(p,s) rounds to its scale and refuses too many
// integer digits (ORA-01438), a NUMBER or DATE column reads a text by the session's NLS settings
// (ORA-01722 and the date errors when it is none), VARCHAR2(n) refuses a longer text (ORA-12899).
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/db/Value.h"

namespace db {

namespace sql {
struct Rewritten;
}

// A column's declared type as the tables keep it.
struct ColumnRule {
  char kind = 0;  // 0 none, 'D' date, 'N' number, 'P' number with precision, 'V' text
  int precision = 0, scale = 0;
  double limit = 0;   // 10^(p-s): the first value with too many integer digits
  double factor = 1;  // 10^s
  int length = 0;
};

// An INSERT ... VALUES or UPDATE ... SET whose written values are each one bound parameter or a
// literal already in form: the session converts and checks the bound values itself, in the same
// order and with the same errors as zv_type_row, and tells a type trigger the table still has that it
// need not look.
struct BoundColumns {
  std::string table;  // as stored: "KORVA_MAT.ITEM_ENTRADA"
  struct Target {
    std::size_t param;  // index into the statement's binds
    ColumnRule rule;
    std::string column;
  };
  std::vector<Target> targets;     // in the table's column order
  std::vector<std::size_t> others;  // the statement's other binds: bound as they are
};
// What a table made by applyDdl carries in its text: the session keeps its column types.
inline constexpr const char* kTypesMark = "/* column types kept by the session */";
// A CREATE TABLE text with kTypesMark in it (unchanged for CREATE TABLE ... AS SELECT).
std::string markedForTypes(const std::string& createTable);

// A table as the session's checks see it.
struct TableShape {
  bool marked = false;                              // its text carries kTypesMark
  bool insertTriggered = false, updateTriggered = false;  // it has type triggers of its own
  bool insertTyped = false, updateTyped = false;    // ... which ask whether the session checked
  bool otherTriggers = false;  // another trigger of the table writes rows by statements of its own
  std::string rules;  // the rules zv_type_row reads; empty when no column has a type to keep
  struct Column {
    std::string name;
    ColumnRule rule;
    bool hasDefault = false;
    std::string defaultText;
  };
  std::vector<Column> columns;
  bool keepsTypes() const { return marked || insertTriggered || updateTriggered; }
};
// What the session needs to know of a table to check a statement's values: read once per table and
// kept until DDL runs (a table made by applyDdl is read as it is made). `schema` names an attached
// file ("MASTER"); empty for the session's own.
const TableShape& tableShape(Session::Impl& s, const std::string& table, const std::string& schema = {});
// What the session can check of the statement; null when it cannot (the trigger then does it all).
std::shared_ptr<const BoundColumns> boundColumns(Session::Impl& s, const sql::Rewritten& rw);
// Binds every value of the statement, the targets' as their columns keep them; refuses as the trigger
// would. False, having bound nothing, when a value is of a kind only the trigger converts exactly.
bool bindColumnValues(const BoundColumns& b, sqlite3_stmt* st, const std::vector<Value>& binds);

// The write with `RETURNING zv_type_row(...)` added, which puts every row it writes in form (a column
// more when it returns its own); null when what it writes needs nothing of the session (no table
// keeping types, or one whose own type triggers do it).
std::shared_ptr<const sql::Rewritten> typedWrite(Session::Impl& s, const sql::Rewritten& rw);

// The functions that put a written row in form (zv_type_row, zv_types_trusted; zv_type_check and
// zv_type_fix for the triggers of older files).
void registerColumnTypeFunctions(sqlite3* db, Session::Impl* session);
// CREATE TRIGGER statements that keep the declared types of the table's columns (none when no column
// has a type to keep).
std::vector<std::string> columnTypeTriggers(Session::Impl& s, const std::string& table);

}  // namespace db
