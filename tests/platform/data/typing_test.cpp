/*
 * Checks how column types are worked out from two kinds of text: a column's declared Oracle type,
 * and the expressions of a select list. The first test hands declarations one at a time to
 * TypeFromDeclared. The second gives TypesFromSelectList a statement, the expected number of
 * columns and a resolver for column names, then compares its answers by position.
 */
#include <gtest/gtest.h>

#include "platform/data/ColumnTyping.h"

namespace {

using data::FieldType;

TEST(DataColumnTyping, DeclaredTypes) {
  // Only String cases expect a length, and CHAR without one counts as 1. An empty declaration
  // gives Unknown.
  struct Case {
    const char* declared;
    FieldType type;
    int size;
  } cases[] = {
      {"VARCHAR2(60)", FieldType::String, 60}, {"varchar2(3 char)", FieldType::String, 3},
      {"CHAR(1)", FieldType::String, 1},       {"CHAR", FieldType::String, 1},
      {"NUMBER(15,2)", FieldType::Float, 0},   {"NUMBER", FieldType::Float, 0},
      {"INTEGER", FieldType::Integer, 0},      {"DATE", FieldType::DateTime, 0},
      {"TIMESTAMP(6)", FieldType::DateTime, 0}, {"CLOB", FieldType::Memo, 0},
      {"LONG", FieldType::Memo, 0},            {"LONG RAW", FieldType::Blob, 0},
      {"BLOB", FieldType::Blob, 0},            {"", FieldType::Unknown, 0},
  };
  for (const auto& c : cases) {
    data::ColumnType t = data::TypeFromDeclared(c.declared);
    EXPECT_EQ(t.type, c.type) << c.declared;
    EXPECT_EQ(t.size, c.size) << c.declared;
  }
}

TEST(DataColumnTyping, SelectListExpressions) {
  // Compares in upper case although the statement writes data_entrada; other names get a default
  // ColumnType.
  auto resolver = [](std::string_view name) {
    return name == "DATA_ENTRADA" ? data::ColumnType{FieldType::DateTime, 0} : data::ColumnType{};
  };
  const char* sql =
      "select /*PRG #1*/ decode(x.a, 1, 'SIM', 'NAO') d, nvl(x.b, 0) n, "
      "case when x.a = 1 then sysdate else null end c, sysdate - 30 s, data_entrada - sysdate dias, "
      "substr(x.nome, 1, 20) sub, x.a || '-' || x.b conc, upper('ab') u, lpad(x.a, 8, '0') l, "
      "(select max(y.v) from y) sq, x.outra, count(*) cnt, to_date('01/01/2024', 'DD/MM/YYYY') dt, "
      "chr(65) ch, cast(x.a as number(10)) ca from x";
  auto types = data::TypesFromSelectList(sql, 15, resolver);
  ASSERT_EQ(types.size(), 15u);
  // A date minus 30 stays a date, while a date minus a date is a Float number of days. substr
  // takes its size from the third argument, 20.
  const std::pair<FieldType, int> expected[] = {
      {FieldType::String, 3},   {FieldType::Float, 0},    {FieldType::DateTime, 0}, {FieldType::DateTime, 0},
      {FieldType::Float, 0},    {FieldType::String, 20},  {FieldType::String, 255}, {FieldType::String, 2},
      {FieldType::String, 8},   {FieldType::Unknown, 0},  {FieldType::Unknown, 0},  {FieldType::Float, 0},
      {FieldType::DateTime, 0}, {FieldType::String, 1},   {FieldType::Float, 0}};
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i].type, expected[i].first) << i;
    EXPECT_EQ(types[i].size, expected[i].second) << i;
  }
  EXPECT_TRUE(data::TypesFromSelectList("select a, b from t", 3).empty());  // not the result's columns
  EXPECT_TRUE(data::TypesFromSelectList("update t set a = 1", 0).empty());
  // Two items stand for four columns, so t.* has to cover three of them.
  EXPECT_EQ(data::TypesFromSelectList("select t.*, rpad(' ', 5) x from t", 4).size(), 4u);
}

}  // namespace
