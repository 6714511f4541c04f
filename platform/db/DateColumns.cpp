// zv_date_col(x, 'T1,T2', 'COLUMN'): x as it is, marked as a date (subtype 'D') when the column is
// declared DATE in one of the tables or views. Looked up once per statement and call site.
#include <string_view>

#include "platform/db/Lexer.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {

// Whether the column is declared DATE in one of the tables; SQLite's code when the lookup itself
// fails (a busy or failing disk), which the caller reports: a guess here would be remembered for
// the session and read its dates as plain numbers from then on.
int declaredDate(sqlite3* db, std::string_view tables, const char* column, bool& date) {
  date = false;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE", -1, &st,
                              nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return rc;
  }
  while (!tables.empty() && !date) {
    size_t comma = tables.find(',');
    std::string_view table = tables.substr(0, comma);
    tables = comma == std::string_view::npos ? std::string_view() : tables.substr(comma + 1);
    sqlite3_bind_text(st, 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, column, -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      date = type && sql::equalsNoCase(std::string_view(type).substr(0, 4), "DATE");
    } else if (rc != SQLITE_DONE) {
      sqlite3_finalize(st);
      return rc;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return SQLITE_OK;
}

void dateColumn(sqlite3_context* ctx, int, sqlite3_value** a) {
  sqlite3_result_value(ctx, a[0]);
  int type = sqlite3_value_type(a[0]);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return;
  auto* known = static_cast<int*>(sqlite3_get_auxdata(ctx, 2));
  int date;
  if (known) {
    date = *known;
  } else {
    auto* tables = reinterpret_cast<const char*>(sqlite3_value_text(a[1]));
    auto* column = reinterpret_cast<const char*>(sqlite3_value_text(a[2]));
    bool declared = false;
    if (tables && column) {
      sqlite3* db = sqlite3_context_db_handle(ctx);
      if (int rc = declaredDate(db, tables, column, declared); rc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_result_error_code(ctx, rc);
        return;
      }
    }
    date = declared;
    sqlite3_set_auxdata(ctx, 2, new int(date), [](void* p) { delete static_cast<int*>(p); });
  }
  if (date) sqlite3_result_subtype(ctx, 'D');
}

}  // namespace

bool isDateColumn(Session::Impl& s, const std::string& tables, const std::string& column) {
  std::string key = tables + '\x01' + column;
  auto it = s.dateColumns.find(key);
  if (it != s.dateColumns.end()) return it->second;
  bool date = false;
  if (int rc = declaredDate(s.db, tables, column.c_str(), date); rc != SQLITE_OK)
    throw translateError(s.db, rc, "pragma_table_info(" + tables + ")");
  s.dateColumns.emplace(std::move(key), date);
  return date;
}

void registerDateColumnFunction(sqlite3* db, Session::Impl* s) {
  sqlite3_create_function_v2(db, "zv_date_col", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, s, dateColumn, nullptr,
                             nullptr, nullptr);
}

}  // namespace db
