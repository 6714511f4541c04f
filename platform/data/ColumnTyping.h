#pragma once
// Field types and sizes of a result's columns. A column read straight from a table has the
// table's declared type; an expression column has none in SQLite, so its type comes from the
// expression in the select list (a cast, RPAD/SUBSTR/TO_CHAR sizes, date functions, arithmetic,
// literals), and only when that says nothing, from the values. This keeps field classes and sizes
// the same whether the result is empty or not.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/FieldType.h"

namespace data {

struct ColumnType {
  FieldType type = FieldType::Unknown;
  int size = 0;
  // What a declared column holds at most: characters of a VARCHAR2(n), digits of a NUMBER(p,s)
  // with s of them decimals; 0 when the declaration sets no bound.
  int limit = 0;
  int scale = 0;
};

// "VARCHAR2(60)" -> String 60 (limit 60), "NUMBER(15,2)" -> Float (limit 15, scale 2), "DATE" ->
// DateTime, "" -> Unknown.
ColumnType TypeFromDeclared(std::string_view declared);

// One entry per result column from the outermost select list (looking through
// "SELECT * FROM (subquery)"; a "T.*" stands for table columns), Unknown where the expression does
// not tell; empty when the list cannot be matched to the columnCount columns of the result.
// columns: the type of a plain column name used inside an expression (upper-case name given).
using ColumnResolver = std::function<ColumnType(std::string_view name)>;
std::vector<ColumnType> TypesFromSelectList(std::string_view sql, size_t columnCount,
                                            const ColumnResolver& columns = {});

}  // namespace data
