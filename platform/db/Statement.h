#pragma once
// A prepared statement of a session: SQL (rewritten from Oracle's dialect) or an anonymous block.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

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
  long long run();
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
