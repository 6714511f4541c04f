#include "platform/db/ColumnTypes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"
#include "platform/db/SessionImpl.h"

// Every write reaches the tables through SQLite, whatever path it took (a statement, INSERT ... SELECT,
// an upsert, a block, a cached update), so the column types are kept by the tables themselves: each
// table gets an AFTER INSERT and an AFTER UPDATE trigger whose condition calls zv_type_check with the
// new row. The check refuses what no conversion can save (a text longer than its column, a number
// with too many integer digits) and answers whether a value still has to be converted (a number text,
// a date text) or rounded to its column's scale; only then the trigger's body rewrites the row's
// number and date columns through zv_type_fix. A row already in shape costs one function call.
//
// The rules of a table travel in the trigger's text ("table|first column|rule|rule|..."), so a table
// carries them into every file made from it; a session parses each text once and keeps it.

namespace db {

struct ColumnTypeCache {
  struct Rule {
    char kind = 0;  // 0 none, 'D' date, 'N' number, 'P' number with precision, 'V' text
    int precision = 0, scale = 0;
    double limit = 0;  // 10^(p-s): the first value with too many integer digits
    double factor = 1;  // 10^s
    int length = 0;
  };
  struct Table {
    std::string table;
    int first = 0;  // index of the first column of the call among the table's columns
    std::vector<Rule> rules;
    std::vector<std::string> names;
  };
  struct Hash {
    using is_transparent = void;
    // The key before the first rule ("table|first") tells the texts apart; equality looks at all of it.
    std::size_t operator()(std::string_view s) const {
      std::size_t bar = s.find('|');
      bar = bar == std::string_view::npos ? s.size() : s.find('|', bar + 1);
      return std::hash<std::string_view>{}(s.substr(0, bar));
    }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  std::unordered_map<std::string, std::unique_ptr<Table>, Hash, Eq> tables;
};

namespace {

double power10(int n) {
  static const double small[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n >= 0 && n <= 22 ? small[n] : std::pow(10.0, n);
}

ColumnTypeCache::Rule parseRule(std::string_view r) {
  ColumnTypeCache::Rule rule;
  if (r.empty()) return rule;
  rule.kind = r[0];
  std::string rest(r.substr(1));
  if (rule.kind == 'P') {
    char* end = nullptr;
    rule.precision = int(std::strtol(rest.c_str(), &end, 10));
    rule.scale = *end == ',' ? int(std::strtol(end + 1, nullptr, 10)) : 0;
    rule.limit = power10(rule.precision - rule.scale);
    rule.factor = power10(rule.scale);
  } else if (rule.kind == 'V') {
    rule.length = std::atoi(rest.c_str());
  }
  return rule;
}

// The declared type as a rule: "P15,2", "N", "D", "V60" or "" (kept as it comes).
std::string ruleOf(const std::string& declared) {
  std::string type = sql::upperAscii(declared);
  auto args = [&](std::size_t open) {
    std::string a;
    for (std::size_t i = open + 1; i < type.size() && type[i] != ')'; ++i)
      if (type[i] != ' ') a += type[i];
    return a;
  };
  const std::size_t open = type.find('(');
  const std::string base = type.substr(0, std::min(open, type.find(' ')));
  if (base == "DATE") return "D";
  if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL") {
    if (open == std::string::npos) return "N";
    std::string a = args(open);
    if (a.empty() || a[0] == '*') return "N";
    return "P" + a;
  }
  if (base == "INTEGER" || base == "INT" || base == "SMALLINT") return "P38,0";
  if (base == "FLOAT") return "N";
  if ((base == "VARCHAR2" || base == "VARCHAR" || base == "NVARCHAR2" || base == "CHAR" || base == "NCHAR") &&
      open != std::string::npos) {
    std::string a = args(open);
    std::size_t digits = a.find_first_not_of("0123456789");
    return "V" + a.substr(0, digits);
  }
  return {};
}

const ColumnTypeCache::Table& rulesOf(Session::Impl& s, sqlite3_value* text) {
  if (!s.columnTypes) s.columnTypes = std::make_shared<ColumnTypeCache>();
  auto* p = reinterpret_cast<const char*>(sqlite3_value_text(text));
  std::string_view key(p ? p : "", p ? std::size_t(sqlite3_value_bytes(text)) : 0);
  auto& tables = s.columnTypes->tables;
  auto it = tables.find(key);
  if (it != tables.end()) return *it->second;
  auto t = std::make_unique<ColumnTypeCache::Table>();
  std::size_t pos = 0;
  auto field = [&]() {
    std::size_t bar = key.find('|', pos);
    std::string_view f = key.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
    pos = bar == std::string_view::npos ? key.size() + 1 : bar + 1;
    return f;
  };
  t->table = std::string(field());
  t->first = std::atoi(std::string(field()).c_str());
  while (pos <= key.size()) {
    std::string_view f = field();
    std::size_t colon = f.find(':');
    t->rules.push_back(parseRule(f.substr(0, colon)));
    t->names.emplace_back(colon == std::string_view::npos ? std::string_view() : f.substr(colon + 1));
  }
  return *tables.emplace(std::string(key), std::move(t)).first->second;
}

[[noreturn]] void tooManyDigits() {
  throw Error::oracle(1438, "value larger than specified precision allowed for this column");
}

std::size_t characters(const unsigned char* p, int bytes) {
  std::size_t n = 0;
  for (int i = 0; i < bytes; ++i) n += (p[i] & 0xC0) != 0x80;
  return n;
}

// Whether the value of a column with this rule must still be rewritten; refuses what cannot be.
bool needsFix(const ColumnTypeCache::Table& t, std::size_t i, sqlite3_value* v) {
  const ColumnTypeCache::Rule& r = t.rules[i];
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL || r.kind == 0) return false;
  switch (r.kind) {
    case 'V': {
      const int bytes = sqlite3_value_bytes(v);
      if (bytes <= r.length) return false;
      const std::size_t chars = characters(sqlite3_value_text(v), sqlite3_value_bytes(v));
      if (chars <= std::size_t(r.length)) return false;
      std::string schema, table = t.table;
      if (std::size_t dot = table.find('.'); dot != std::string::npos) {
        schema = table.substr(0, dot);
        table.erase(0, dot + 1);
      }
      std::string where = (schema.empty() ? "" : "\"" + schema + "\".") + "\"" + table + "\".\"" + t.names[i] + "\"";
      throw Error::oracle(12899, "value too large for column " + where + " (actual: " + std::to_string(chars) +
                                     ", maximum: " + std::to_string(r.length) + ")");
    }
    case 'D':
    case 'N':
      return type == SQLITE_TEXT;
    case 'P':
      if (type == SQLITE_INTEGER) {
        if (std::fabs(double(sqlite3_value_int64(v))) >= r.limit) tooManyDigits();
        return false;
      }
      if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        // A value already on the column's scale is the double nearest to n / 10^s.
        if (std::nearbyint(d * r.factor) / r.factor != d) return true;
        if (std::fabs(d) >= r.limit) tooManyDigits();
        return false;
      }
      return true;
  }
  return false;
}

void typeCheck(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  try {
    const ColumnTypeCache::Table& t = rulesOf(*s, argv[0]);
    bool fix = false;
    const std::size_t n = std::min(std::size_t(argc - 1), t.rules.size());
    for (std::size_t i = 0; i < n; ++i) fix = needsFix(t, i, argv[i + 1]) || fix;
    sqlite3_result_int(ctx, fix);
  } catch (...) {
    reportFunctionError(ctx, s);
  }
}

// The value as the column keeps it: a text read as the session reads numbers and dates, a number
// rounded half away from zero to the column's scale and refused when it has too many integer digits.
void typeFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  try {
    auto* rp = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const ColumnTypeCache::Rule r = parseRule(rp ? rp : "");
    sqlite3_value* v = argv[1];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) return sqlite3_result_value(ctx, v);
    auto text = [&] {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return std::string(p ? p : "", std::size_t(sqlite3_value_bytes(v)));
    };
    if (r.kind == 'D') {
      if (type != SQLITE_TEXT) return sqlite3_result_value(ctx, v);
      return sqlite3_result_double(ctx, fmt::nlsTextToDate(text(), s->nls));
    }
    if (r.kind != 'N' && r.kind != 'P') return sqlite3_result_value(ctx, v);
    if (r.kind == 'N' && type != SQLITE_TEXT) return sqlite3_result_value(ctx, v);
    if (r.kind == 'P' && type == SQLITE_INTEGER) {
      if (std::fabs(double(sqlite3_value_int64(v))) >= r.limit) tooManyDigits();
      return sqlite3_result_value(ctx, v);
    }
    double d = type == SQLITE_TEXT ? fmt::nlsTextToNumber(text(), s->nls) : sqlite3_value_double(v);
    if (r.kind == 'P') {
      d = fmt::roundDecimal(d, r.scale);
      if (d == 0) d = 0;  // no negative zero
      if (std::fabs(d) >= r.limit) tooManyDigits();
    }
    if (d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, std::int64_t(d));
    else sqlite3_result_double(ctx, d);
  } catch (...) {
    reportFunctionError(ctx, s);
  }
}

std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string literal(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

}  // namespace

void registerColumnTypeFunctions(sqlite3* db, Session::Impl* s) {
  sqlite3_create_function_v2(db, "zv_type_check", -1, SQLITE_UTF8, s, typeCheck, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_type_fix", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, s, typeFix, nullptr, nullptr,
                             nullptr);
}

std::vector<std::string> columnTypeTriggers(sqlite3* db, const std::string& table) {
  struct Col {
    std::string name, rule;
  };
  std::vector<Col> cols;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    cols.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), ruleOf(type ? type : "")});
  }
  sqlite3_finalize(st);
  // SQLite takes at most 127 arguments to a function: long tables are checked in parts.
  constexpr std::size_t kPerCall = 120;
  std::string when, set;
  bool any = false;
  for (std::size_t first = 0; first < cols.size(); first += kPerCall) {
    std::string rules = table + "|" + std::to_string(first), args;
    bool part = false;
    for (std::size_t i = first; i < cols.size() && i < first + kPerCall; ++i) {
      const Col& c = cols[i];
      rules += "|" + c.rule;
      if (!c.rule.empty() && c.rule[0] == 'V') rules += ":" + c.name;
      args += ", NEW." + quoted(c.name);
      part = part || !c.rule.empty();
      if (!c.rule.empty() && c.rule[0] != 'V')
        set += std::string(set.empty() ? "" : ", ") + quoted(c.name) + " = zv_type_fix('" + c.rule + "', " +
               quoted(c.name) + ")";
    }
    if (!part) continue;
    any = true;
    when += std::string(when.empty() ? "" : " OR ") + "zv_type_check(" + literal(rules) + args + ")";
  }
  if (!any) return {};
  const std::string body = set.empty() ? "SELECT NULL" : "UPDATE " + quoted(table) + " SET " + set + " WHERE rowid = NEW.rowid";
  std::vector<std::string> out;
  for (const char* ev : {"INSERT", "UPDATE"})
    out.push_back("CREATE TRIGGER " + quoted(table + "#TYPES_" + ev) + " AFTER " + ev + " ON " + quoted(table) +
                  " WHEN " + when + " BEGIN " + body + "; END");
  return out;
}

}  // namespace db
