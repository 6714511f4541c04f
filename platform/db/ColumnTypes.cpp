#include "platform/db/ColumnTypes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/DecimalText.h"
#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"
#include "platform/db/Rewrite.h"
#include "platform/db/SessionImpl.h"

// The session puts in form what it writes into a table made by applyDdl (whose text carries
// kTypesMark). An INSERT ... VALUES or UPDATE ... SET of bound values (the screens' cached updates,
// the imports' item rows) has its values converted and checked before they are bound, and runs as
// written. Any other write (values the statement computes, INSERT ... SELECT, upserts, what SQLite
// converts on the way in) runs with `RETURNING zv_type_row(rules, rowid)` added: for each row written,
// zv_type_row reads the row back, refuses what no conversion can save (a text longer than its column,
// a number with too many integer digits) and, when a value still has to be converted (a number text,
// a date text) or rounded to its column's scale, writes the row's number and date columns again. It
// runs inside the statement, so a refusal undoes the statement as a whole.
//
// The tables carry no type triggers: SQLite compiles every trigger into each statement written on its
// table, and a row then pays for it even when the session checked the values itself. Triggers remain
// only where the session does not see the writes, on the tables the schema's own triggers write
// (keepTypesByTriggers); they hand the rowid to the same zv_type_row, and stop at once while
// zv_types_trusted(table) says the session checked the statement's values.
//
// The rules of a table travel as one text ("table[@schema]|first column|rule:name|..."); a session
// parses each text once and keeps it, with the two statements that read and rewrite a row of it.

namespace db {

struct ColumnTypeCache {
  using Rule = ColumnRule;
  struct Table {
    std::string table;
    std::string schema;  // an attached file's ("MASTER"); empty for the session's own
    int first = 0;  // index of the first column of the call among the table's columns
    std::vector<Rule> rules;
    std::vector<std::string> names;
    // The written row read back and, when it is out of form, written again (zv_type_row).
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    std::vector<std::size_t> selected, updated;  // column indexes of each statement's values
    bool busy = false;
    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table() {
      sqlite3_finalize(select);
      sqlite3_finalize(update);
    }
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

ColumnTypeCache::Table& rulesOf(Session::Impl& s, sqlite3_value* text) {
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
  if (std::size_t at = t->table.find('@'); at != std::string::npos) {
    t->schema = t->table.substr(at + 1);
    t->table.erase(at);
  }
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

[[noreturn]] void tooLong(const std::string& qualified, const std::string& column, std::size_t chars, int length) {
  std::string schema, table = qualified;
  if (std::size_t dot = table.find('.'); dot != std::string::npos) {
    schema = table.substr(0, dot);
    table.erase(0, dot + 1);
  }
  std::string where = (schema.empty() ? "" : "\"" + schema + "\".") + "\"" + table + "\".\"" + column + "\"";
  throw Error::oracle(12899, "value too large for column " + where + " (actual: " + std::to_string(chars) +
                                 ", maximum: " + std::to_string(length) + ")");
}

std::size_t characters(const unsigned char* p, int bytes) {
  std::size_t n = 0;
  for (int i = 0; i < bytes; ++i) n += (p[i] & 0xC0) != 0x80;
  return n;
}

// A value already on the column's scale is the double nearest to n / 10^s.
bool onScale(const ColumnRule& r, double d) { return fmt::nearestWhole(d * r.factor) / r.factor == d; }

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
      tooLong(t.table, t.names[i], chars, r.length);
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
        if (!onScale(r, d)) return true;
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

// A number as a column of the rule keeps it once it had to be converted: rounded to the scale (half
// away from zero) and refused with too many integer digits.
double keptDouble(const ColumnRule& r, double d) {
  if (r.kind == 'P') {
    d = fmt::roundDecimal(d, r.scale);
    if (d == 0) d = 0;  // no negative zero
    if (std::fabs(d) >= r.limit) tooManyDigits();
  }
  return d;
}

// ... whole values as integers.
bool keptWhole(double d) { return d == std::floor(d) && std::fabs(d) < 9e15; }

Value keptNumber(const ColumnTypeCache::Rule& r, double d) {
  d = keptDouble(r, d);
  if (keptWhole(d)) return Value(std::int64_t(d));
  return Value(d);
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

// The value as the column keeps it, when it differs from the one written: a text read as the session
// reads numbers and dates, a number rounded half away from zero to the column's scale; refused when it
// has too many integer digits.
std::optional<Value> fixedValue(const ColumnTypeCache::Rule& r, sqlite3_value* v, const Nls& nls) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) return std::nullopt;
  auto text = [&] {
    auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(p ? p : "", std::size_t(sqlite3_value_bytes(v)));
  };
  if (r.kind == 'D') {
    if (type != SQLITE_TEXT) return std::nullopt;
    return Value(fmt::nlsTextToDate(text(), nls));
  }
  if (r.kind != 'N' && r.kind != 'P') return std::nullopt;
  if (r.kind == 'N' && type != SQLITE_TEXT) return std::nullopt;
  if (r.kind == 'P' && type == SQLITE_INTEGER) {
    if (std::fabs(double(sqlite3_value_int64(v))) >= r.limit) tooManyDigits();
    return std::nullopt;
  }
  return keptNumber(r, type == SQLITE_TEXT ? fmt::nlsTextToNumber(text(), nls) : sqlite3_value_double(v));
}

// The one-column form of the triggers of files made before zv_type_row.
void typeFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  try {
    auto* rp = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::optional<Value> f = fixedValue(parseRule(rp ? rp : ""), argv[1], s->nls);
    if (!f) sqlite3_result_value(ctx, argv[1]);
    else resultOf(ctx, *f);
  } catch (...) {
    reportFunctionError(ctx, s);
  }
}

// Who may skip the type triggers while a statement steps; put back when it ends.
struct Trusting {
  Session::Impl& s;
  const std::string* saved;
  Trusting(Session::Impl& session, const std::string* table) : s(session), saved(session.typesTrusted) {
    s.typesTrusted = table;
  }
  ~Trusting() { s.typesTrusted = saved; }
};

sqlite3_stmt* prepareRow(Session::Impl& s, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(s.db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    throw translateError(s.db, rc, sql);
  }
  return st;
}

// The row just written (its rowid the second argument), checked as a whole and, when a value is out of
// form, written again with every number and date as its column keeps it. The check refuses first
// (a text too long, a number with too many integer digits), in column order; the conversions then
// refuse in column order too.
void typeRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  ColumnTypeCache::Table* t = nullptr;
  sqlite3_stmt *select = nullptr, *update = nullptr;
  bool own = false;  // statements of a nested call on the same table, finalized at the end
  auto done = [&] {
    if (select) sqlite3_reset(select);
    if (update) sqlite3_reset(update);
    if (own) {
      sqlite3_finalize(select);
      sqlite3_finalize(update);
    } else if (t) {
      t->busy = false;
    }
  };
  try {
    t = &rulesOf(*s, argv[0]);
    if (t->selected.empty())
      for (std::size_t i = 0; i < t->rules.size(); ++i) {
        if (t->rules[i].kind == 0) continue;
        t->selected.push_back(i);
        if (t->rules[i].kind != 'V') t->updated.push_back(i);
      }
    auto target = [&] { return (t->schema.empty() ? "" : quoted(t->schema) + ".") + quoted(t->table); };
    auto selectSql = [&] {
      std::string sql = "SELECT ";
      for (std::size_t k = 0; k < t->selected.size(); ++k) sql += (k ? ", " : "") + quoted(t->names[t->selected[k]]);
      return sql + " FROM " + target() + " WHERE rowid = ?1";
    };
    auto updateSql = [&] {
      std::string sql = "UPDATE " + target() + " SET ";
      for (std::size_t k = 0; k < t->updated.size(); ++k)
        sql += (k ? ", " : "") + quoted(t->names[t->updated[k]]) + " = ?" + std::to_string(k + 1);
      return sql + " WHERE rowid = ?" + std::to_string(t->updated.size() + 1);
    };
    if (t->busy) {
      own = true;
    } else {
      t->busy = true;
      if (!t->select) t->select = prepareRow(*s, selectSql());
      select = t->select;
    }
    if (own) select = prepareRow(*s, selectSql());
    sqlite3_bind_value(select, 1, argv[1]);
    if (sqlite3_step(select) != SQLITE_ROW) {
      done();
      return sqlite3_result_null(ctx);
    }
    bool fix = false;
    for (std::size_t k = 0; k < t->selected.size(); ++k)
      fix = needsFix(*t, t->selected[k], sqlite3_column_value(select, int(k))) || fix;
    if (fix && !t->updated.empty()) {
      if (own) update = prepareRow(*s, updateSql());
      else update = t->update ? t->update : (t->update = prepareRow(*s, updateSql()));
      std::size_t k = 0;
      for (std::size_t j = 0; j < t->updated.size(); ++j) {
        while (t->selected[k] != t->updated[j]) ++k;
        sqlite3_value* v = sqlite3_column_value(select, int(k));
        const std::optional<Value> f = fixedValue(t->rules[t->updated[j]], v, s->nls);
        if (f) bindValue(update, int(j + 1), *f);
        else sqlite3_bind_value(update, int(j + 1), v);
      }
      sqlite3_bind_value(update, int(t->updated.size() + 1), argv[1]);
      sqlite3_reset(select);
      int rc;
      {
        // The row is in form now: its own trigger need not read it again.
        Trusting trusting(*s, &t->table);
        rc = sqlite3_step(update);
      }
      if (rc != SQLITE_DONE) {
        if (s->pendingError) {
          Error e = std::move(*s->pendingError);
          s->pendingError.reset();
          throw e;
        }
        throw translateError(s->db, rc, "UPDATE " + t->table);
      }
    }
    done();
    sqlite3_result_null(ctx);
  } catch (...) {
    done();
    reportFunctionError(ctx, s);
  }
}

// 1 while the session runs a statement on the table whose bound values it has converted itself.
void typesTrusted(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Session::Impl*>(sqlite3_user_data(ctx));
  const std::string* table = s->typesTrusted;
  if (!table) return sqlite3_result_int(ctx, 0);
  auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::size_t n = std::size_t(sqlite3_value_bytes(argv[0]));
  sqlite3_result_int(ctx, p && n == table->size() && std::memcmp(p, table->data(), n) == 0);
}

}  // namespace

void registerColumnTypeFunctions(sqlite3* db, Session::Impl* s) {
  sqlite3_create_function_v2(db, "zv_type_check", -1, SQLITE_UTF8, s, typeCheck, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_type_row", 2, SQLITE_UTF8, s, typeRow, nullptr, nullptr, nullptr);
  // Not deterministic: its answer changes from one run of a statement to the next.
  sqlite3_create_function_v2(db, "zv_types_trusted", 1, SQLITE_UTF8, s, typesTrusted, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_type_fix", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, s, typeFix, nullptr, nullptr,
                             nullptr);
}

std::vector<std::string> columnTypeTriggers(Session::Impl& s, const std::string& table) {
  const std::string& rules = tableShape(s, table).rules;
  if (rules.empty()) return {};
  // The trigger names only NEW.rowid: one that names NEW's columns has SQLite gather all of them for
  // every row written, and a big body costs its frame on every row, even when its condition is false.
  std::vector<std::string> out;
  for (const char* ev : {"INSERT", "UPDATE"})
    out.push_back("CREATE TRIGGER " + quoted(table + "#TYPES_" + ev) + " AFTER " + ev + " ON " + quoted(table) +
                  " WHEN zv_types_trusted(" + literal(table) + ") = 0 BEGIN SELECT zv_type_row(" + literal(rules) +
                  ", NEW.rowid); END");
  return out;
}

namespace {

using sql::Tok;
using sql::Token;

// An item written into a column: one bound parameter, or a literal.
struct Item {
  long param = -1;
  Tok literal = Tok::Word;  // Number, String, or Word for NULL
  std::string text;
};

std::string unquotedName(const Token& t) {
  if (!t.is(Tok::Quoted)) return sql::upperAscii(t.text);
  std::string n;
  for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
    n += t.text[i];
    if (t.text[i] == '"' && t.text[i + 1] == '"') ++i;
  }
  return n;
}

std::string unquotedString(const std::string& lit) {
  std::string n;
  for (std::size_t i = 1; i + 1 < lit.size(); ++i) {
    n += lit[i];
    if (lit[i] == '\'' && lit[i + 1] == '\'') ++i;
  }
  return n;
}

// Whether a literal (or a column's default) is stored as it is written under the rule.
bool literalInForm(const ColumnTypeCache::Rule& r, Tok kind, const std::string& text) {
  if (r.kind == 0 || (kind == Tok::Word && sql::upperAscii(text) == "NULL")) return true;
  if (kind == Tok::String) {
    if (r.kind != 'V') return false;
    const std::string v = unquotedString(text);
    return characters(reinterpret_cast<const unsigned char*>(v.data()), int(v.size())) <= std::size_t(r.length);
  }
  if (kind != Tok::Number || r.kind == 'V') return false;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (!end || *end) return false;
  if (r.kind != 'P') return true;
  return std::nearbyint(d * r.factor) / r.factor == d && std::fabs(d) < r.limit;
}

class Shape {
 public:
  explicit Shape(const std::string& text) {
    for (Token& t : sql::tokenize(text))
      if (!t.blank()) t_.push_back(std::move(t));
  }
  bool word(const char* w) { return i_ < t_.size() && t_[i_].isWord(w) ? (++i_, true) : false; }
  bool op(const char* o) { return i_ < t_.size() && t_[i_].isOp(o) ? (++i_, true) : false; }
  bool end() const { return i_ == t_.size(); }
  bool name(std::string& out) {
    if (i_ >= t_.size() || !(t_[i_].is(Tok::Quoted) || t_[i_].is(Tok::Word))) return false;
    out = unquotedName(t_[i_++]);
    return true;
  }
  // A column, qualified or not: its own name.
  bool column(std::string& out) {
    if (!name(out)) return false;
    while (op("."))
      if (!name(out)) return false;
    return true;
  }
  bool item(Item& it) {
    if (i_ + 1 < t_.size() && t_[i_].isOp("?") && t_[i_ + 1].is(Tok::Number)) {
      it.param = std::strtol(t_[i_ + 1].text.c_str(), nullptr, 10) - 1;
      i_ += 2;
      return it.param >= 0;
    }
    if (i_ >= t_.size()) return false;
    const Token& t = t_[i_];
    if (t.is(Tok::Number) || t.is(Tok::String) || t.isWord("NULL")) {
      it.literal = t.kind;
      it.text = t.text;
      ++i_;
      // "1 + ?2" is no literal.
      return end() || t_[i_].isOp(",") || t_[i_].isOp(")") || t_[i_].isWord("WHERE");
    }
    return false;
  }
  // How often each parameter occurs in the whole text.
  std::vector<int> occurrences(std::size_t params) const {
    std::vector<int> n(params, 0);
    for (std::size_t k = 0; k + 1 < t_.size(); ++k)
      if (t_[k].isOp("?") && t_[k + 1].is(Tok::Number)) {
        const long p = std::strtol(t_[k + 1].text.c_str(), nullptr, 10) - 1;
        if (p >= 0 && std::size_t(p) < params) ++n[std::size_t(p)];
      }
    return n;
  }
  // The rest calls no routine of the module (a quoted name called): a routine may write.
  bool restCallsNoRoutine() const {
    for (std::size_t k = i_; k + 1 < t_.size(); ++k)
      if (t_[k].is(Tok::Quoted) && t_[k + 1].isOp("(")) return false;
    return true;
  }

 private:
  std::vector<Token> t_;
  std::size_t i_ = 0;
};

// Whether a trigger's body writes rows by statements of its own (an INSERT, UPDATE or REPLACE), not
// through a routine, whose writes the session checks as any: rows written so while the session trusts
// the values of its statement on the trigger's table could go unchecked.
bool writesRows(const char* trigger) {
  const std::vector<Token> tokens = sql::tokenize(trigger ? trigger : "");
  bool body = false;
  for (const Token& t : tokens) {
    if (t.blank()) continue;
    if (!body) body = t.isWord("BEGIN");
    else if (t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("REPLACE")) return true;
  }
  return false;
}

}  // namespace

const TableShape& tableShape(Session::Impl& s, const std::string& table, const std::string& schema) {
  const std::string key = schema.empty() ? table : table + "@" + schema;
  auto it = s.tableShapes.find(key);
  if (it != s.tableShapes.end()) return *it->second;
  auto shape = std::make_shared<TableShape>();
  const std::string master = (schema.empty() ? "" : quoted(schema) + ".") + "sqlite_master";
  // A look that fails (a busy or failing disk) is the statement's error and nothing is kept: a shape
  // read short would leave the table's writes unchecked.
  sqlite3_stmt* st = nullptr;
  int rc = SQLITE_OK;
  auto read = [&](const std::string& sql) {
    rc = sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      throw translateError(s.db, rc, sql);
    }
  };
  auto finish = [&](const std::string& sql) {
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw translateError(s.db, rc, sql);
  };
  // The table's own type triggers, and whether they ask if the session checked: another trigger may
  // write rows the session never saw.
  std::string sql = "SELECT type, name, sql FROM " + master + " WHERE tbl_name = ?1 AND type IN ('table', 'trigger')";
  read(sql);
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string_view type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    if (type == "table") {
      shape->marked = text && std::strstr(text, kTypesMark);
      continue;
    }
    const bool asks = text && std::strstr(text, "zv_types_trusted(");
    if (name == table + "#TYPES_INSERT") shape->insertTriggered = true, shape->insertTyped = asks;
    else if (name == table + "#TYPES_UPDATE") shape->updateTriggered = true, shape->updateTyped = asks;
    else if (writesRows(text)) shape->otherTriggers = true;
  }
  finish(sql);
  sql = schema.empty() ? "SELECT name, type, dflt_value FROM pragma_table_info(?1)"
                       : "SELECT name, type, dflt_value FROM pragma_table_info(?1, ?2)";
  read(sql);
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (!schema.empty()) sqlite3_bind_text(st, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
  // The rules as zv_type_row reads them: "table[@schema]|0|rule:name|...".
  std::string rules = key + "|0";
  bool any = false;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    TableShape::Column c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const std::string rule = ruleOf(type ? type : "");
    rules += "|" + rule + ":" + c.name;
    any = any || !rule.empty();
    c.rule = parseRule(rule);
    c.hasDefault = sqlite3_column_type(st, 2) != SQLITE_NULL;
    if (c.hasDefault) c.defaultText = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    shape->columns.push_back(std::move(c));
  }
  finish(sql);
  if (any) shape->rules = std::move(rules);
  return *s.tableShapes.emplace(key, std::move(shape)).first->second;
}

std::shared_ptr<const BoundColumns> boundColumns(Session::Impl& s, const sql::Rewritten& rw) {
  if (rw.kind != sql::Kind::Dml || rw.params.empty()) return nullptr;
  std::vector<std::pair<std::string, Item>> written;
  std::string table;
  bool insert = false;
  try {
    Shape sh(rw.text);
    if (sh.word("INSERT")) {
      insert = true;
      if (!sh.word("INTO") || !sh.name(table) || !sh.op("(")) return nullptr;
      do {
        written.emplace_back();
        if (!sh.column(written.back().first)) return nullptr;
      } while (sh.op(","));
      if (!sh.op(")") || !sh.word("VALUES") || !sh.op("(")) return nullptr;
      for (std::size_t k = 0; k < written.size(); ++k)
        if ((k && !sh.op(",")) || !sh.item(written[k].second)) return nullptr;
      if (!sh.op(")") || !sh.end()) return nullptr;
    } else if (sh.word("UPDATE")) {
      if (!sh.name(table)) return nullptr;
      std::string alias;
      if (!sh.word("SET") && !(sh.name(alias) && sh.word("SET"))) return nullptr;
      do {
        written.emplace_back();
        if (!sh.column(written.back().first) || !sh.op("=") || !sh.item(written.back().second)) return nullptr;
      } while (sh.op(","));
      if (!sh.end() && !sh.word("WHERE")) return nullptr;
      if (!sh.restCallsNoRoutine()) return nullptr;
    } else {
      return nullptr;
    }
    // A converted value must stand for the written column alone, not for a comparison too.
    const std::vector<int> seen = sh.occurrences(rw.params.size());
    for (const auto& [c, it] : written)
      if (it.param >= 0 && (std::size_t(it.param) >= seen.size() || seen[std::size_t(it.param)] != 1)) return nullptr;
  } catch (const Error&) {
    return nullptr;
  }

  const TableShape& shape = tableShape(s, table);
  if (!shape.keepsTypes() || shape.otherTriggers) return nullptr;
  // Type triggers of an older form would check the row again whatever the session did.
  if (insert ? shape.insertTriggered && !shape.insertTyped : shape.updateTriggered && !shape.updateTyped)
    return nullptr;

  auto b = std::make_shared<BoundColumns>();
  b->table = table;
  std::vector<bool> used(written.size(), false);
  bool ok = true;
  for (const TableShape::Column& col : shape.columns) {
    if (!ok) break;
    const std::string& name = col.name;
    const ColumnRule& rule = col.rule;
    std::size_t k = 0;
    while (k < written.size() && !sql::equalsNoCase(written[k].first, name)) ++k;
    if (k == written.size()) {
      // A column the INSERT leaves out takes its default, which must be in form as written.
      if (!insert || rule.kind == 0 || !col.hasDefault) continue;
      const std::string& d = col.defaultText;
      const Tok kind = !d.empty() && d[0] == '\'' ? Tok::String : Tok::Number;
      ok = literalInForm(rule, kind, d);
      continue;
    }
    if (used[k]) {
      ok = false;
      break;
    }
    used[k] = true;
    const Item& it = written[k].second;
    if (it.param < 0) ok = literalInForm(rule, it.literal, it.text);
    else if (rule.kind != 0) b->targets.push_back({std::size_t(it.param), rule, name});
  }
  for (bool u : used) ok = ok && u;  // a column the table does not have: SQLite says so
  if (!ok) return nullptr;
  std::vector<bool> target(rw.params.size(), false);
  for (const BoundColumns::Target& t : b->targets) target[t.param] = true;
  for (std::size_t i = 0; i < target.size(); ++i)
    if (!target[i]) b->others.push_back(i);
  return b;
}

bool bindColumnValues(const BoundColumns& b, sqlite3_stmt* st, const std::vector<Value>& binds) {
  // What SQLite itself converts on the way in (a number's text into a text column, a text that reads
  // as a number into a number or date column) is left to the trigger, which sees what SQLite made of it.
  for (const BoundColumns::Target& t : b.targets) {
    const ValueType k = binds[t.param].type();
    if (k == ValueType::Null) continue;
    if (k == ValueType::Blob) return false;
    if (t.rule.kind == 'V' ? k != ValueType::Text : k == ValueType::Text) return false;
    if (k == ValueType::DateTime && t.rule.kind == 'P') return false;
  }
  // The trigger's check first, column by column: what no conversion saves.
  for (const BoundColumns::Target& t : b.targets) {
    const Value& v = binds[t.param];
    const ColumnRule& r = t.rule;
    if (r.kind == 'V' && v.type() == ValueType::Text) {
      const std::string_view text = v.textView();
      if (int(text.size()) <= r.length) continue;
      const std::size_t chars = characters(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
      if (chars > std::size_t(r.length)) tooLong(b.table, t.column, chars, r.length);
    } else if (r.kind == 'P' && v.type() == ValueType::Integer) {
      if (std::fabs(double(v.asInt())) >= r.limit) tooManyDigits();
    } else if (r.kind == 'P' && v.type() == ValueType::Float) {
      const double d = v.asDouble();
      if (std::fabs(d) >= r.limit && onScale(r, d)) tooManyDigits();
    }
  }
  // Then its conversions, column by column, each value bound as its column keeps it. A refusal
  // leaves the statement half bound, which is never stepped: the next run binds every value again.
  for (const BoundColumns::Target& t : b.targets) {
    const Value& v = binds[t.param];
    const int at = int(t.param + 1);
    if (t.rule.kind == 'P' && v.type() == ValueType::Float) {
      const double d = v.asDouble();
      if (onScale(t.rule, d)) {
        sqlite3_bind_double(st, at, d);
      } else if (const double kept = keptDouble(t.rule, d); keptWhole(kept)) {
        sqlite3_bind_int64(st, at, std::int64_t(kept));
      } else {
        sqlite3_bind_double(st, at, kept);
      }
    } else {
      bindValue(st, at, v);
    }
  }
  for (std::size_t i : b.others) bindValue(st, int(i + 1), binds[i]);
  return true;
}

std::string markedForTypes(const std::string& createTable) {
  std::vector<Token> t = sql::tokenize(createTable);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].isWord("AS")) break;  // CREATE TABLE ... AS SELECT: the types are the query's
    if (t[i].isOp("(")) {
      t.insert(t.begin() + long(i + 1), Token{Tok::Comment, kTypesMark});
      return sql::join(t);
    }
  }
  return createTable;
}

std::shared_ptr<const sql::Rewritten> typedWrite(Session::Impl& s, const sql::Rewritten& rw) {
  if (rw.kind != sql::Kind::Dml) return nullptr;
  std::vector<Token> t;
  try {
    t = sql::tokenize(rw.text);
  } catch (const Error&) {
    return nullptr;
  }
  std::vector<std::size_t> sig;  // significant tokens at the statement's own level
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].blank()) continue;
    if (t[i].isOp(")")) --depth;
    if (depth == 0) sig.push_back(i);
    if (t[i].isOp("(")) ++depth;
  }
  // The table written: past a WITH's queries, INSERT [OR ...] INTO t, REPLACE INTO t, UPDATE [OR ...] t.
  std::size_t k = 0;
  auto at = [&](std::size_t n) -> const Token* { return n < sig.size() ? &t[sig[n]] : nullptr; };
  while (at(k) && !at(k)->isWord("INSERT") && !at(k)->isWord("REPLACE") && !at(k)->isWord("UPDATE")) {
    if (at(k)->isWord("DELETE") || at(k)->isWord("SELECT")) return nullptr;
    ++k;
  }
  if (!at(k)) return nullptr;
  const bool update = at(k)->isWord("UPDATE");
  ++k;
  if (at(k) && at(k)->isWord("OR")) k += 2;
  if (!update && !(at(k) && at(k++)->isWord("INTO"))) return nullptr;
  auto isName = [&](std::size_t n) { return at(n) && (at(n)->is(Tok::Quoted) || at(n)->is(Tok::Word)); };
  if (!isName(k)) return nullptr;
  std::string schema, table = unquotedName(*at(k));
  if (at(k + 1) && at(k + 1)->isOp(".") && isName(k + 2)) {
    schema = table;
    table = unquotedName(*at(k + 2));
  }
  const TableShape& shape = tableShape(s, table, schema);
  if (!shape.keepsTypes() || shape.rules.empty()) return nullptr;
  // Where the table's own type triggers do it (files of an older form, tables the schema's triggers
  // write into), they are left to.
  if (update ? shape.updateTriggered : shape.insertTriggered && shape.updateTriggered) return nullptr;

  bool returning = false;
  for (std::size_t n = k; n < sig.size(); ++n) returning = returning || t[sig[n]].isWord("RETURNING");
  // A trailing semicolon would leave the clause outside the statement compiled.
  while (!sig.empty() && t[sig.back()].isOp(";")) {
    t.erase(t.begin() + long(sig.back()));
    sig.pop_back();
  }
  auto typed = std::make_shared<sql::Rewritten>(rw);
  // A new line ends a comment the text may close with.
  typed->text = sql::join(t) + (returning ? "\n, " : "\nRETURNING ") + "zv_type_row(" + literal(shape.rules) +
                ", rowid)";
  return typed;
}

}  // namespace db
