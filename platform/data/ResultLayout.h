#pragma once
// The fields a query's result makes: their names (a second column of one name becomes X_1, as the
// original named it), their types from the declared column types or from the select list, and
// which of them are read straight from a table column. None of it depends on parameter values or
// rows, so it is worked out once per statement text, session and schema, and shared by every query
// that opens the same text.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/FieldType.h"

namespace db {
class Session;
struct Column;
}  // namespace db

namespace data {

// A column of a result as a dataset makes its field.
struct ColumnDef {
  std::string name;
  FieldType type;
  int size;
  // The bound of a column read straight from a table (ColumnType::limit, ::scale); 0 elsewhere.
  int limit = 0;
  int scale = 0;
  bool operator==(const ColumnDef&) const = default;
};

struct ResultLayout {
  std::vector<ColumnDef> columns;  // Unknown where only the values can tell
  std::vector<char> fromTable;     // per column: read straight from a table column
  // per column read straight from a table: the table and its column, as the engine names them
  std::vector<std::string> originTable;
  std::vector<std::string> originColumn;
};

// text: the statement as prepared (parameters already read out); columns: what the prepared
// statement reports. Kept while the session, its schema and the routine registry stay the same.
std::shared_ptr<const ResultLayout> LayoutOf(const std::string& text, const std::vector<db::Column>& columns,
                                             const db::Session& session);
ResultLayout BuildLayout(std::string_view text, const std::vector<db::Column>& columns);

}  // namespace data
