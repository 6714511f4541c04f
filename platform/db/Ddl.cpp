/*
 * Runs DDL written for Oracle on the session's SQLite database. A text is split into statements,
 * and applyStatement sends each down its own path: a sequence becomes a row of SEQUENCES, CREATE
 * TABLE and ALTER TABLE have their own handling, and the rest is rewritten and run. applyDdl takes
 * whole scripts, runTableDdl a single table statement. These paths share the session's cache of
 * table shapes, which must be dropped or renewed when a table or trigger changes. After a script
 * that made triggers, keepTypesByTriggers adds type triggers to the tables they touch.
 */
#include "platform/db/Ddl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Lexer.h"
#include "platform/db/Rewrite.h"
#include "platform/db/RewritePasses.h"
#include "platform/db/SchemaGeneration.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {

// Splits on tokens rather than characters, so a semicolon inside a quoted name does not end a
// statement. Pieces holding only blanks are dropped, so a final ';' adds no empty statement.
std::vector<std::string> splitStatements(std::string_view ddl) {
  std::vector<std::string> out;
  std::string cur;
  for (auto& t : sql::tokenize(ddl)) {
    if (t.isOp(";")) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += t.text;
    }
  }
  out.push_back(cur);
  std::vector<std::string> nonEmpty;
  for (auto& s : out)
    if (s.find_first_not_of(" \t\r\n") != std::string::npos) nonEmpty.push_back(s);
  return nonEmpty;
}

std::string unquotedName(const sql::Token& t) {
  return t.is(sql::Tok::Quoted) ? t.text.substr(1, t.text.size() - 2) : t.upper();
}

// A signed number at sig[k] ("-1", "+5", "10"), moving k past it. Anything else refuses the statement.
double sequenceNumber(const std::vector<sql::Token>& sig, size_t& k, const std::string& text) {
  double sign = 1;
  if (k < sig.size() && (sig[k].isOp("-") || sig[k].isOp("+"))) sign = sig[k++].isOp("-") ? -1 : 1;
  double v = 0;
  const std::string* t = k < sig.size() && sig[k].is(sql::Tok::Number) ? &sig[k].text : nullptr;
  auto [end, ec] = t ? std::from_chars(t->data(), t->data() + t->size(), v) : std::from_chars_result{nullptr, {}};
  // The whole token must be read as one finite number, so trailing characters or an out-of-range
  // exponent refuse the statement instead of yielding a shortened value.
  if (!t || ec != std::errc() || end != t->data() + t->size() || !std::isfinite(v))
    throw Error::oracle(ora::InvalidNumber, "invalid number", {}, text);
  ++k;
  return sign * v;
}

// CREATE SEQUENCE schema.name [START WITH n] [INCREMENT BY n] [MINVALUE n] [MAXVALUE n] ...
// As in Oracle, a descending sequence starts at its MAXVALUE (-1 when none is given).
void createSequence(Session& s, const std::vector<sql::Token>& sig, const std::string& text) {
  std::string name;
  size_t i = 2;
  name = sig[i].upper();
  while (i + 2 < sig.size() && sig[i + 1].isOp(".")) {
    name += '.';
    name += sig[i + 2].upper();
    i += 2;
  }
  std::optional<double> start, minValue, maxValue;
  double step = 1;
  for (size_t k = i + 1; k < sig.size();) {
    if (sig[k].isWord("START") && k + 1 < sig.size() && sig[k + 1].isWord("WITH")) {
      k += 2;
      start = sequenceNumber(sig, k, text);
    } else if (sig[k].isWord("INCREMENT") && k + 1 < sig.size() && sig[k + 1].isWord("BY")) {
      k += 2;
      step = sequenceNumber(sig, k, text);
      if (step == 0 || step != std::trunc(step))
        throw Error::oracle(4002, "INCREMENT must be a non-zero integer", {}, text);
    } else if (sig[k].isWord("MINVALUE") || sig[k].isWord("MAXVALUE")) {
      bool min = sig[k].isWord("MINVALUE");
      ++k;
      (min ? minValue : maxValue) = sequenceNumber(sig, k, text);
    } else if (sig[k].isWord("CACHE")) {
      ++k;
      sequenceNumber(sig, k, text);
    } else {
      ++k;
    }
  }
  double first = start ? *start : step > 0 ? minValue.value_or(1) : maxValue.value_or(-1);
  // Stores the value one step before the first, so that adding the increment yields it: START WITH
  // 10 INCREMENT BY 5 stores 5, and INCREMENT BY -1 alone stores 0. OR REPLACE makes creating an
  // existing name start it afresh.
  s.execute("INSERT OR REPLACE INTO SEQUENCES (SEQUENCE_NAME, LAST_NUMBER, INCREMENT_BY) VALUES (:N, :L, :I)",
            {{"N", name}, {"L", first - step}, {"I", step}});
}

// Oracle's primary keys are never NULL; SQLite's ordinary tables would let NULL in.
std::string primaryKeysNotNull(const std::string& text) {
  auto t = sql::tokenize(text);
  // Column definitions: the ranges between commas at depth 1 of the first parenthesis.
  std::vector<std::pair<size_t, size_t>> defs;
  // Only commas at depth 1 separate definitions, so the one in NUMBER(10,2) does not. Without a
  // parenthesis there are no definitions and no NOT NULL is added.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].isOp("(")) {
      if (++depth == 1) start = i + 1;
    } else if (t[i].isOp(")")) {
      if (depth-- == 1) { defs.push_back({start, i}); break; }
    } else if (depth == 1 && t[i].isOp(",")) {
      defs.push_back({start, i});
      start = i + 1;
    }
  }
  std::vector<std::string> keys;
  std::vector<size_t> inlineKeys;
  for (size_t d = 0; d < defs.size(); ++d) {
    auto [b, e] = defs[d];
    for (size_t i = b; i < e; ++i) {
      if (!t[i].isWord("PRIMARY")) continue;
      size_t first = b;
      while (first < e && t[first].blank()) ++first;
      // A definition that opens with CONSTRAINT or PRIMARY is a table constraint, and its words
      // after PRIMARY KEY name the key columns: PRIMARY KEY (A, B) gives A and B. Otherwise
      // PRIMARY stands in a column's own definition, which is noted by its index.
      if (t[first].isWord("CONSTRAINT") || t[first].isWord("PRIMARY")) {
        for (size_t k = i; k < e; ++k)
          if (t[k].is(sql::Tok::Word) && !t[k].isWord("PRIMARY") && !t[k].isWord("KEY")) keys.push_back(t[k].upper());
      } else {
        inlineKeys.push_back(d);
      }
      break;
    }
  }
  std::vector<size_t> add = inlineKeys;
  for (size_t d = 0; d < defs.size(); ++d) {
    size_t first = defs[d].first;
    while (first < defs[d].second && t[first].blank()) ++first;
    if (first < defs[d].second && std::find(keys.begin(), keys.end(), t[first].upper()) != keys.end()) add.push_back(d);
  }
  std::sort(add.begin(), add.end());
  // Inserted from the last definition to the first, since each insertion shifts the tokens behind
  // it and would spoil later indexes. The words go just before the definition's comma or closing
  // parenthesis.
  for (auto it = add.rbegin(); it != add.rend(); ++it)
    t.insert(t.begin() + long(defs[*it].second), sql::Token{sql::Tok::Word, " NOT NULL"});
  return sql::join(t);
}

// The engine's text run; its error names the statement as the caller wrote it.
void execWritten(Session& s, const std::string& sql, const std::string& written) {
  try {
    s.impl().exec(sql.c_str());
  } catch (const Error& e) {
    throw Error(e.oracleCode(), e.oracleText(), e.detail(), written);
  }
}

// The table's name as stored: one quoted identifier for schema.table; k moves past it.
std::string tableName(const std::vector<sql::Token>& sig, size_t& k) {
  std::string name = unquotedName(sig[k]);
  if (k + 2 < sig.size() && sig[k + 1].isOp(".")) {
    name += '.';
    name += unquotedName(sig[k + 2]);
    k += 2;
  }
  ++k;
  return name;
}

void createTable(Session& s, const std::string& text, const std::vector<sql::Token>& sig) {
  // NOT NULL is added to the caller's text before the rewrite and the types mark after it, so the
  // mark ends up in the text the engine stores, where tableShape looks for it.
  sql::Rewritten rw = sql::rewriteUncached(primaryKeysNotNull(text));
  execWritten(s, markedForTypes(rw.text), text);
  size_t k = 2;
  const std::string name = tableName(sig, k);
  // Read as made, for the session's checks of the values written into it.
  s.impl().tableShapes.erase(name);
  tableShape(s.impl(), name);
}

// ALTER TABLE t ADD (c1 type, c2 type) and DROP (c1, c2) as the engine takes them, one column each;
// ADD c type, DROP COLUMN c and the RENAMEs as they are. The table keeps the types of the columns
// added as it keeps its others. What the engine cannot change in place is refused by name.
void alterTable(Session& s, const std::string& text) {
  sql::Rewritten rw = sql::rewriteUncached(text);
  std::vector<sql::Token> t = sql::tokenize(rw.text);
  std::vector<size_t> at;  // significant tokens
  for (size_t i = 0; i < t.size(); ++i)
    if (!t[i].blank()) at.push_back(i);
  auto word = [&](size_t k, std::string_view w) { return k < at.size() && t[at[k]].isWord(w); };
  size_t k = 2;
  if (k >= at.size() || !(t[at[k]].is(sql::Tok::Quoted) || t[at[k]].is(sql::Tok::Word)))
    sql::unsupported("ALTER TABLE without a table", text);
  if (k + 2 < at.size() && t[at[k + 1]].isOp(".")) k += 2;  // link."SCHEMA.TABLE"
  ++k;
  std::string head;
  for (size_t i = 0; i < (k < at.size() ? at[k] : t.size()); ++i) head += t[i].text;
  const bool add = word(k, "ADD"), drop = word(k, "DROP");
  if (word(k, "MODIFY") || (add && (word(k + 1, "CONSTRAINT") || word(k + 1, "PRIMARY") || word(k + 1, "UNIQUE") ||
                                     word(k + 1, "FOREIGN") || word(k + 1, "CHECK"))) ||
      (drop && !word(k + 1, "COLUMN") && !(k + 1 < at.size() && t[at[k + 1]].isOp("(")))) {
    std::string what = "ALTER TABLE";
    for (size_t n = k; n < at.size() && n < k + (word(k, "MODIFY") ? 1 : 2); ++n) what.append(" ").append(t[at[n]].upper());
    sql::unsupported(what, text);
  }
  std::vector<std::string> statements;
  if ((add || drop) && k + 1 < at.size() && t[at[k + 1]].isOp("(")) {
    // The list between the parentheses, split at its own commas.
    const std::string verb = add ? " ADD COLUMN " : " DROP COLUMN ";
    int depth = 0;
    std::string item;
    // Starts inside the list, so depth 0 is the list itself: ADD (A NUMBER(10,2), B DATE) becomes
    // two ADD COLUMN statements, the comma of NUMBER(10,2) being at depth 1.
    size_t i = at[k + 1] + 1;
    for (; i < t.size(); ++i) {
      if (t[i].isOp("(")) ++depth;
      else if (t[i].isOp(")") && depth-- == 0) break;
      if (depth == 0 && t[i].isOp(",")) {
        statements.push_back(head + verb + item);
        item.clear();
      } else {
        item += t[i].text;
      }
    }
    statements.push_back(head + verb + item);
    // Anything after the list would be missing from the statements built above, so it is refused.
    for (++i; i < t.size(); ++i)
      if (!t[i].blank()) sql::unsupported("ALTER TABLE with more after its list", text);
  } else {
    statements.push_back(rw.text);
  }
  // All the columns or none.
  s.impl().exec("SAVEPOINT zv_alter_table");
  try {
    for (const std::string& st : statements) execWritten(s, st, text);
  } catch (...) {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
    s.impl().exec("ROLLBACK TO zv_alter_table");
    s.impl().exec("RELEASE zv_alter_table");
    throw;
  }
  s.impl().exec("RELEASE zv_alter_table");
}

// One statement of a DDL text; true when it made or changed a trigger.
bool applyStatement(Session& s, const std::string& text) {
  auto tokens = sql::tokenize(text);
  std::vector<sql::Token> sig;
  for (auto& t : tokens)
    if (!t.blank()) sig.push_back(t);
  if (sig.size() >= 3 && sig[0].isWord("CREATE") && sig[1].isWord("SEQUENCE")) {
    ensureSequenceTable(s);
    createSequence(s, sig, text);
    return false;
  }
  if (sig.size() >= 3 && sig[0].isWord("CREATE") && sig[1].isWord("TABLE")) {
    createTable(s, text, sig);
    return false;
  }
  // What follows may change a table or the triggers on it, so all cached shapes go. The two cases
  // above return earlier: a sequence is only a row, and createTable renews its own entry.
  s.impl().tableShapes.clear();
  if (sig.size() >= 3 && sig[0].isWord("ALTER") && sig[1].isWord("TABLE")) {
    alterTable(s, text);
    return false;
  }
  sql::Rewritten rw = sql::rewriteUncached(text);
  s.impl().exec(rw.text.c_str());
  // The test of the fourth word covers CREATE OR REPLACE TRIGGER.
  return sig.size() >= 2 && sig[0].isWord("CREATE") &&
         (sig[1].isWord("TRIGGER") || (sig.size() >= 4 && sig[3].isWord("TRIGGER")));
}

}  // namespace

void ensureSequenceTable(Session& s) {
  s.impl().exec(
      "CREATE TABLE IF NOT EXISTS SEQUENCES (SEQUENCE_NAME VARCHAR2(128) PRIMARY KEY, LAST_NUMBER NUMBER NOT NULL, "
      "INCREMENT_BY NUMBER DEFAULT 1 NOT NULL)");
}

void applyDdl(Session& s, std::string_view ddl) {
  SchemaChangeScope changed;
  bool triggers = false;
  // applyStatement stands left of || so that it runs for each statement; the other way round, the
  // first trigger would keep the rest from being run.
  for (auto& text : splitStatements(ddl)) triggers = applyStatement(s, text) || triggers;
  if (triggers) keepTypesByTriggers(s);
}

// False means nothing was run and the caller must handle the statement itself. TABLE must be the
// second word, so CREATE GLOBAL TEMPORARY TABLE also gives false.
bool runTableDdl(Session& s, std::string_view statement) {
  std::vector<sql::Token> sig;
  for (auto& t : sql::tokenize(statement))
    if (!t.blank()) sig.push_back(std::move(t));
  if (sig.size() < 3 || !sig[1].isWord("TABLE") || !(sig[0].isWord("CREATE") || sig[0].isWord("ALTER"))) return false;
  SchemaChangeScope changed;
  // A trailing ';' is not part of the statement; one inside it is no SQL.
  std::vector<std::string> texts = splitStatements(statement);
  if (texts.size() != 1) throw Error::oracle(911, "invalid character", {}, std::string(statement));
  applyStatement(s, texts.front());
  return true;
}

// Gives type triggers to marked tables that other triggers stand on or write into, because rows
// written by a trigger's own statements do not pass through the session's checks of bound values.
void keepTypesByTriggers(Session& s) {
  SchemaChangeScope changed;
  Session::Impl& m = s.impl();
  m.tableShapes.clear();
  // Each trigger's own table and the tables its body writes into.
  std::vector<std::string> tables;
  static const char* const kTriggers =
      "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND name NOT LIKE '%#TYPES_%'";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(m.db, kTriggers, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    throw translateError(m.db, rc, kTriggers);
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::vector<sql::Token> sig;
    for (auto& t : sql::tokenize(text ? text : ""))
      if (!t.blank()) sig.push_back(std::move(t));
    for (std::size_t i = 0; i + 1 < sig.size(); ++i) {
      std::size_t k = i + 1;
      // Finds the table after UPDATE, INSERT, REPLACE or INTO. In INSERT OR IGNORE INTO T the
      // index skips OR IGNORE, then INTO, and stops at T. Words that are no table, like ON from
      // AFTER UPDATE ON, can be gathered as well; only names whose shape is marked go further.
      if (sig[i].isWord("UPDATE") || sig[i].isWord("INSERT") || sig[i].isWord("REPLACE")) {
        if (sig[k].isWord("OR")) k += 2;
        if (!sig[i].isWord("UPDATE") && k < sig.size() && sig[k].isWord("INTO")) ++k;
      } else if (!sig[i].isWord("INTO")) {
        continue;
      }
      if (k < sig.size() && (sig[k].is(sql::Tok::Quoted) || sig[k].is(sql::Tok::Word)))
        tables.push_back(unquotedName(sig[k]));
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw translateError(m.db, rc, kTriggers);
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  for (const std::string& table : tables) {
    const TableShape& shape = tableShape(m, table);
    // A table that already has a type trigger is passed over, so this function can run again
    // without making the same triggers twice.
    if (!shape.marked || shape.insertTriggered || shape.updateTriggered) continue;
    for (const std::string& trigger : columnTypeTriggers(m, table)) m.exec(trigger.c_str());
  }
  // The new triggers have changed what the shapes say, so they must be read again on next use.
  m.tableShapes.clear();
}

}  // namespace db
