#pragma once
// A prepared statement of a session: SQL (rewritten from Oracle's dialect) or an anonymous block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

// The engine's calls the row loop makes inline (next(), the cell readers), as sqlite3.h declares them.
extern "C" {
struct sqlite3_stmt;
struct sqlite3_value;
int sqlite3_step(sqlite3_stmt*);
sqlite3_value* sqlite3_column_value(sqlite3_stmt*, int);
int sqlite3_value_type(sqlite3_value*);
long long sqlite3_value_int64(sqlite3_value*);
double sqlite3_value_double(sqlite3_value*);
const unsigned char* sqlite3_value_text(sqlite3_value*);
int sqlite3_value_bytes(sqlite3_value*);
}

namespace db {

class Session;

// A cell of the current row as the engine holds it: a text or blob points into the engine's own
// memory, valid until the statement steps again.
struct RowCell {
  ValueType type;  // Null, Integer, Float, Text or Blob (dates are numbers here)
  std::uint32_t size;  // bytes of a text or blob
  union {
    std::int64_t integer;
    double number;
    const char* text;
    const void* bytes;
  };
};

struct Column {
  std::string name;          // upper-case unless the alias was quoted
  std::string declaredType;  // as the table declares it ("NUMBER(15,2)", "DATE", "VARCHAR2(60)"); empty for expressions
  bool readsDates = false;   // declared DATE...: value() reads its numbers as date-times
  // Where a column read straight from a table comes from, as the engine names them
  // ("KORVA_MAT.NOTA_ENTRADA", "VALOR_TOTAL"); empty for expressions.
  std::string table = {};
  std::string origin = {};
};

class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  ~Statement();

  // Binds by name (":NAME" with or without the colon, any case) or by 1-based position among the
  // distinct names in order of first appearance. An empty text binds NULL. Unknown names are an error.
  Statement& bind(std::string_view name, const Value& value);
  Statement& bind(int position, const Value& value);
  void clearBindings();
  // Names of the parameters as written in the text (without colon), distinct, in order of appearance.
  const std::vector<std::string>& parameterNames() const;
  // Current value of a parameter; after a block has run, its OUT values.
  Value parameter(std::string_view name) const;

  // Runs the statement to completion; returns the rows changed (0 for queries and blocks).
  long long execute();
  // Query stepping: true while a row is current. The first call runs the statement.
  bool next();
  // Back to before the first row; bindings stay.
  void reset();
  // True while a statement kept for later runs still stands for its text: its session is open and
  // neither the schema nor the routines changed since it was prepared. Such a statement is run
  // again with reset() and new binds instead of being prepared again.
  bool current() const;
  Session& session() const;

  bool isQuery() const;  // returns columns
  bool isBlock() const;  // anonymous PL/SQL block
  int columnCount() const;
  const std::vector<Column>& columns() const;
  int columnIndex(std::string_view name) const;  // -1 when absent; name compared case-insensitively
  Value value(int column) const;                 // of the current row
  Value value(std::string_view column) const;
  // Reads of the current row without building a Value, for loops over many rows. The text stays
  // valid until the next call of next().
  bool isNull(int column) const;
  double number(int column) const;  // NULL reads 0; text is converted as Oracle converts it
  std::string_view text(int column) const;  // numbers as the engine writes them
  // The whole current row in one call, for loops copying many rows: `out` has room for
  // columnCount() cells; all Null with no current row.
  void readRow(RowCell* out) const;

  const std::string& sql() const;  // the text as written by the caller

  struct Impl;
  explicit Statement(std::unique_ptr<Impl> impl);  // made by Session::prepare

 private:
  // What a loop over the rows looks at on every call, kept beside the engine statement (in the
  // statement's inside, so it stays put when the statement is moved): next() steps the engine and
  // the cells are read at the call site, without a call into the session for each.
  struct Cursor {
    sqlite3_stmt* stmt = nullptr;  // the engine statement of the current row
    const Column* columns = nullptr;  // the row's columns, `cells` of them
    int cells = 0;                 // cells of the current row that may be read; 0 with no row current
    bool stepping = false;         // a row is current and the next one is the engine's next step
    const std::string* const* typesTrusted = nullptr;  // the session's (Session::Impl::typesTrusted)
    // The values bound by position, one a parameter: a loop binding each row's values writes them
    // here without a call.
    Value* binds = nullptr;
    std::size_t bindCount = 0;
    // The parameters' names (bindCount of them) when no two differ in letter case alone, for a
    // bind by name without a call; null: a name is looked for from the first.
    const std::string* params = nullptr;
    std::size_t nextBind = 0;  // the parameter after the one bound by name last
  };
  // The engine's codes of a step (SQLITE_ROW) and of a cell's type (SQLITE_INTEGER, ...).
  static constexpr int kRow = 100;
  enum : int { kInteger = 1, kFloat = 2, kText = 3, kBlob = 4, kNull = 5 };

  long long run();
  bool nextOther();              // next() but for the rows after the first of a plain statement
  bool rowsEnded(int rc);        // a step that yielded no row: the statement done (or its error)
  Value otherValue(sqlite3_value* cell) const;  // a blob
  double otherNumber(int column) const;                     // a text or a blob read as a number
  [[noreturn]] void noSuchPosition(int position) const;       // ORA-01006
  Statement& bindSearched(std::string_view name, const Value& value);  // bind() by a look from the first
  std::unique_ptr<Impl> impl_;
  Cursor* cursor_ = nullptr;  // impl_'s
};

inline Statement& Statement::bind(int position, const Value& value) {
  const Cursor& c = *cursor_;
  if (position < 1 || std::size_t(position) > c.bindCount) [[unlikely]] noSuchPosition(position);
  c.binds[std::size_t(position - 1)] = value;
  return *this;
}

// Binds mostly come in the order the text names its parameters, as written: the one after the
// parameter bound last (after the last, the first again) is looked at first. Where names may differ
// in case alone the first that matches is bound, so the look goes from the first.
inline Statement& Statement::bind(std::string_view name, const Value& value) {
  Cursor& c = *cursor_;
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  const std::size_t g = c.nextBind < c.bindCount ? c.nextBind : 0;
  if (c.params && g < c.bindCount && std::string_view(c.params[g]) == name) [[likely]] {
    c.nextBind = g + 1;
    c.binds[g] = value;
    return *this;
  }
  return bindSearched(name, value);
}

inline bool Statement::next() {
  const Cursor& c = *cursor_;
  // Another statement running with its values checked (a routine's) sees its trust put back by
  // the slow way round.
  if (c.stepping && !*c.typesTrusted) {
    const int rc = sqlite3_step(c.stmt);
    if (rc == kRow) return true;
    return rowsEnded(rc);
  }
  return nextOther();
}

inline Value Statement::value(int column) const {
  const Cursor& c = *cursor_;
  if (unsigned(column) >= unsigned(c.cells)) return Value();
  // Each way out builds its value in place, from the cell alone: a row loop pays no move of the
  // variant, one copy of a text and no look at the statement once the engine is asked.
  sqlite3_value* cell = sqlite3_column_value(c.stmt, column);
  switch (sqlite3_value_type(cell)) {
    case kInteger: {
      const long long i = sqlite3_value_int64(cell);
      if (c.columns[column].readsDates) return Value(DateTime{double(i)});
      return Value(std::int64_t(i));
    }
    case kFloat: {
      const double d = sqlite3_value_double(cell);
      if (c.columns[column].readsDates) return Value(DateTime{d});
      return Value(d);
    }
    case kText: {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
      return Value::textOf(p, std::size_t(sqlite3_value_bytes(cell)));
    }
    case kBlob: return otherValue(cell);
    default: return Value();
  }
}

inline bool Statement::isNull(int column) const {
  const Cursor& c = *cursor_;
  if (unsigned(column) >= unsigned(c.cells)) return true;
  sqlite3_value* v = sqlite3_column_value(c.stmt, column);
  const int t = sqlite3_value_type(v);
  return t == kNull || (t == kText && sqlite3_value_bytes(v) == 0);
}

inline double Statement::number(int column) const {
  const Cursor& c = *cursor_;
  if (unsigned(column) >= unsigned(c.cells)) return 0;
  sqlite3_value* v = sqlite3_column_value(c.stmt, column);
  switch (sqlite3_value_type(v)) {
    case kInteger: return double(sqlite3_value_int64(v));
    case kFloat: return sqlite3_value_double(v);
    case kNull: return 0;
    default: return otherNumber(column);
  }
}

inline std::string_view Statement::text(int column) const {
  const Cursor& c = *cursor_;
  if (unsigned(column) >= unsigned(c.cells)) return {};
  sqlite3_value* v = sqlite3_column_value(c.stmt, column);
  if (sqlite3_value_type(v) == kNull) return {};
  auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

}  // namespace db
