/*
 * Works out the types and widths of result columns from SQL text alone, either from a declared
 * type or from a query's select list. The select-list path cuts the text into tokens, splits the
 * list at its commas, drops aliases and hands the items to a recursive expression typer, which
 * asks the caller's resolver about plain columns. That resolver sits in a thread-local pointer for
 * the length of one call. A column that cannot be decided comes back as Unknown, a list that
 * cannot be matched as an empty vector.
 */
#include "platform/data/ColumnTyping.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/data/AsciiText.h"

namespace data {

namespace {

// atoi stops at the first character that is no digit, so "NUMBER(10,2)" gives 10, while
// "NUMBER(*,2)" gives 0, the same answer as no parenthesis at all.
int SizeArgument(std::string_view decl) {
  size_t p = decl.find('(');
  if (p == std::string_view::npos) return 0;
  return std::atoi(std::string(decl.substr(p + 1)).c_str());
}

// ---- a small tokenizer, enough to walk select lists -----------------------------------------

enum class T { Word, Number, String, Quoted, Op, Open, Close, Comma, End };

struct Tok {
  T kind;
  std::string text;  // words upper-case; strings without quotes
};

// Comments are dropped and words folded to upper case here, so the later steps compare keywords
// byte for byte. Each branch moves i forward, even on an unclosed comment or quote, so the loop
// ends for any text.
std::vector<Tok> Tokenize(std::string_view s) {
  std::vector<Tok> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? s.size() : e + 2;
    } else if (s.compare(i, 2, "--") == 0) {
      size_t e = s.find('\n', i);
      i = e == std::string_view::npos ? s.size() : e + 1;
    } else if (c == '\'') {
      std::string v;
      ++i;
      while (i < s.size()) {
        if (s[i] == '\'') {
          // A doubled quote is one character of the literal: 'D''OR' becomes D'OR, 4 characters.
          // Column widths are later taken from this length.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            v += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        v += s[i++];
      }
      out.push_back({T::String, v});
    } else if (c == '"') {
      size_t e = s.find('"', i + 1);
      e = e == std::string_view::npos ? s.size() : e;
      out.push_back({T::Quoted, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t b = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      out.push_back({T::Number, std::string(s.substr(b, i - b))});
    } else if (std::isalpha(c) || c == '_' || c >= 0x80 || c == ':') {
      // A bind such as ":FROM" keeps its colon in the word and so is not mistaken for the keyword.
      size_t b = i++;
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$' ||
                              s[i] == '#' || static_cast<unsigned char>(s[i]) >= 0x80))
        ++i;
      out.push_back({T::Word, UpperText(s.substr(b, i - b))});
    } else if (c == '(') {
      out.push_back({T::Open, "("});
      ++i;
    } else if (c == ')') {
      out.push_back({T::Close, ")"});
      ++i;
    } else if (c == ',') {
      out.push_back({T::Comma, ","});
      ++i;
    } else if (s.compare(i, 2, "||") == 0) {
      out.push_back({T::Op, "||"});
      i += 2;
    } else {
      out.push_back({T::Op, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return out;
}

using Span = std::vector<Tok>;

// Types of plain column references inside expressions (set for one TypesFromSelectList call).
thread_local const ColumnResolver* t_resolver = nullptr;

// Splits tokens at top-level commas.
std::vector<Span> SplitTop(const Span& toks) {
  // Starting with one part means that empty input gives one empty span, which TypeOf answers with
  // Unknown. "NVL(A, 0), B" gives two parts.
  std::vector<Span> parts(1);
  int depth = 0;
  for (const Tok& t : toks) {
    if (t.kind == T::Open) ++depth;
    if (t.kind == T::Close) --depth;
    if (t.kind == T::Comma && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(t);
  }
  return parts;
}

// The tokens of the outermost select list and what follows FROM.
bool SelectList(const Span& toks, Span& list, Span& from) {
  size_t i = 0;
  while (i < toks.size() && toks[i].kind == T::Open) ++i;
  if (i >= toks.size() || toks[i].kind != T::Word || toks[i].text != "SELECT") return false;
  ++i;
  if (i < toks.size() && toks[i].kind == T::Word && (toks[i].text == "DISTINCT" || toks[i].text == "UNIQUE" || toks[i].text == "ALL")) ++i;
  // Depth counts from the start of the list, so the FROM of a scalar subquery or of "EXTRACT(YEAR
  // FROM D)" does not end it. Without a top-level FROM the list runs to the last token and from is
  // empty.
  int depth = 0;
  size_t start = i;
  for (; i < toks.size(); ++i) {
    if (toks[i].kind == T::Open) ++depth;
    if (toks[i].kind == T::Close) --depth;
    if (depth == 0 && toks[i].kind == T::Word && toks[i].text == "FROM") break;
  }
  list.assign(toks.begin() + static_cast<long>(start), toks.begin() + static_cast<long>(i));
  from.assign(toks.begin() + static_cast<long>(std::min(i + 1, toks.size())), toks.end());
  return true;
}

// Drops a trailing alias ("expr AS name", "expr name", "expr \"Name\"").
Span WithoutAlias(Span e) {
  // A name after an operator belongs to the expression: "T.NAME" and "A + B" stay whole, while
  // "COUNT(*) TOTAL" loses TOTAL. A CASE without an alias loses its END here, which TypeOf
  // tolerates because a branch may also end at the last token.
  if (e.size() >= 2 && (e.back().kind == T::Word || e.back().kind == T::Quoted)) {
    const Tok& prev = e[e.size() - 2];
    if (prev.kind == T::Word && prev.text == "AS") e.resize(e.size() - 2);
    else if (prev.kind != T::Op) e.pop_back();
  }
  return e;
}

// Declared early because calls and expressions nest in each other.
ColumnType TypeOf(const Span& e);

// Arguments of a call whose name is e[0] and whose parentheses enclose the rest.
std::vector<Span> CallArgs(const Span& e) {
  // Valid only once IsCall has accepted e: the name, the opening and the last parenthesis are cut
  // off unchecked.
  Span inner(e.begin() + 2, e.end() - 1);
  return SplitTop(inner);
}

bool IsCall(const Span& e) {
  if (e.size() < 3 || e[0].kind != T::Word || e[1].kind != T::Open || e.back().kind != T::Close) return false;
  int depth = 0;
  // The parenthesis after the name must close at the very last token. In "SUM(A) OVER (ORDER BY
  // B)" it closes earlier, so that is no plain call and stays Unknown.
  for (size_t i = 1; i < e.size(); ++i) {
    if (e[i].kind == T::Open) ++depth;
    if (e[i].kind == T::Close && --depth == 0) return i == e.size() - 1;
  }
  return false;
}

int NumberArg(const std::vector<Span>& args, size_t i) {
  // Only a single literal counts. A column, an expression or "-1", which is two tokens, gives 0,
  // and the callers read that as no known length.
  if (i < args.size() && args[i].size() == 1 && args[i][0].kind == T::Number) return std::atoi(args[i][0].text.c_str());
  return 0;
}

ColumnType FirstKnown(const std::vector<Span>& args, size_t from, size_t step = 1) {
  // The first argument with a known type fixes the width too; later ones are not compared.
  for (size_t i = from; i < args.size(); i += step) {
    ColumnType t = TypeOf(args[i]);
    if (t.type != FieldType::Unknown) return t;
  }
  return {};
}

ColumnType TypeOfCall(const Span& e) {
  const std::string& f = e[0].text;
  std::vector<Span> a = CallArgs(e);
  const ColumnType text255{FieldType::String, 255};
  if (f == "RPAD" || f == "LPAD") {
    int n = NumberArg(a, 1);
    return {FieldType::String, n > 0 ? n : 255};
  }
  if (f == "SUBSTR") {
    // SUBSTR(NAME, 1, 5) has its length at index 2 and gives width 5. Without a literal length the
    // width of the source serves, since a part cannot be longer than the whole.
    int n = NumberArg(a, 2);
    if (n > 0) return {FieldType::String, n};
    ColumnType t = a.empty() ? ColumnType{} : TypeOf(a[0]);
    return t.type == FieldType::String ? t : text255;
  }
  if (f == "TO_CHAR") {
    // The mask's own length is taken as the width: 'DD/MM/YYYY' gives 10.
    if (a.size() >= 2 && a[1].size() == 1 && a[1][0].kind == T::String)
      return {FieldType::String, static_cast<int>(a[1][0].text.size())};
    return text255;
  }
  if (f == "UPPER" || f == "LOWER" || f == "TRIM" || f == "LTRIM" || f == "RTRIM" || f == "INITCAP" ||
      f == "REPLACE" || f == "TRANSLATE") {
    ColumnType t = a.empty() ? ColumnType{} : TypeOf(a[0]);
    return t.type == FieldType::String ? t : text255;
  }
  if (f == "CHR") return {FieldType::String, 1};
  if (f == "CONCAT") return text255;
  if (f == "TO_DATE" || f == "ADD_MONTHS" || f == "LAST_DAY" || f == "NEXT_DAY" || f == "TO_TIMESTAMP")
    return {FieldType::DateTime, 0};
  if (f == "TRUNC" || f == "ROUND") {
    // A date stays a date; an argument of another or unknown type makes the result a number.
    ColumnType t = a.empty() ? ColumnType{} : TypeOf(a[0]);
    return t.type == FieldType::DateTime ? t : ColumnType{FieldType::Float, 0};
  }
  if (f == "NVL" || f == "COALESCE" || f == "GREATEST" || f == "LEAST" || f == "MIN" || f == "MAX") return FirstKnown(a, 0);
  if (f == "NVL2") return FirstKnown(a, 1);
  if (f == "DECODE") {
    // DECODE(x, s1, r1, s2, r2, ..., default): the results are r1, r2, ... and the default.
    ColumnType t = FirstKnown(a, 2, 2);
    // An even count means a default is present: DECODE(X, 1, A, 2, B, C) has 6 arguments, results
    // at 2 and 4 and the default at 5. With 5 arguments the last is B, already tried.
    if (t.type == FieldType::Unknown && a.size() % 2 == 0) t = TypeOf(a.back());
    return t;
  }
  if (f == "CAST") {
    // CAST(x AS type)
    Span inner(e.begin() + 2, e.end() - 1);
    for (size_t i = 0; i < inner.size(); ++i)
      if (inner[i].kind == T::Word && inner[i].text == "AS" && i + 1 < inner.size()) {
        std::string decl = inner[i + 1].text;
        // Tokens are joined without spaces, so VARCHAR2 ( 30 ) reaches TypeFromDeclared as
        // "VARCHAR2(30)".
        for (size_t j = i + 2; j < inner.size(); ++j) decl += inner[j].text;
        return TypeFromDeclared(decl);
      }
    return {};
  }
  static const char* numeric[] = {"TO_NUMBER", "COUNT", "SUM", "AVG", "ABS", "MOD", "LENGTH", "INSTR",
                                  "SIGN", "FLOOR", "CEIL", "POWER", "SQRT", "MONTHS_BETWEEN", "STDDEV"};
  for (const char* n : numeric)
    if (f == n) return {FieldType::Float, 0};
  return {};
}

ColumnType TypeOf(const Span& in) {
  Span e = in;
  // Outer parentheses: an expression or a scalar subquery.
  while (e.size() >= 2 && e.front().kind == T::Open && e.back().kind == T::Close) {
    // In "(A) + (B)" the first parenthesis closes before the end, so the outer two are no pair and
    // nothing is stripped; "((A))" loses both layers.
    int depth = 0;
    bool wraps = true;
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i].kind == T::Open) ++depth;
      if (e[i].kind == T::Close && --depth == 0 && i != e.size() - 1) wraps = false;
    }
    if (!wraps) break;
    e = Span(e.begin() + 1, e.end() - 1);
  }
  if (e.empty()) return {};
  if (e[0].kind == T::Word && e[0].text == "SELECT") {
    Span list, from;
    if (!SelectList(e, list, from)) return {};
    auto items = SplitTop(list);
    return items.empty() ? ColumnType{} : TypeOf(WithoutAlias(items[0]));
  }
  if (e[0].kind == T::Word && e[0].text == "CASE") {
    for (size_t i = 0; i + 1 < e.size(); ++i)
      if (e[i].kind == T::Word && (e[i].text == "THEN" || e[i].text == "ELSE")) {
        Span r;
        int depth = 0;
        for (size_t j = i + 1; j < e.size(); ++j) {
          if (e[j].kind == T::Open) ++depth;
          if (e[j].kind == T::Close) --depth;
          if (depth == 0 && e[j].kind == T::Word && (e[j].text == "WHEN" || e[j].text == "ELSE" || e[j].text == "END")) break;
          r.push_back(e[j]);
        }
        ColumnType t = TypeOf(r);
        if (t.type != FieldType::Unknown) return t;
      }
    return {};
  }
  // Top-level operators decide for compound expressions.
  int depth = 0;
  bool concat = false, arithmetic = false;
  // Operands are cut at top-level operators other than the dot, so "T.A - 1" gives T.A and 1.
  // Operators inside parentheses, such as the star of COUNT(*), do not count.
  std::vector<Span> operands(1);
  for (const Tok& t : e) {
    if (t.kind == T::Open) ++depth;
    if (t.kind == T::Close) --depth;
    if (depth == 0 && t.kind == T::Op) {
      if (t.text == "||") concat = true;
      if (t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/") arithmetic = true;
      if (t.text != ".") {
        operands.emplace_back();
        continue;
      }
    }
    operands.back().push_back(t);
  }
  if (concat) return {FieldType::String, 255};
  if (arithmetic) {
    // Date arithmetic: a date plus or minus days stays a date; two dates give a number of days.
    int dates = 0;
    bool firstDate = false;
    for (size_t i = 0; i < operands.size(); ++i) {
      // A leading sign, as in "-5", leaves the first operand empty.
      if (operands[i].empty()) continue;
      if (TypeOf(operands[i]).type == FieldType::DateTime) {
        ++dates;
        if (i == 0) firstDate = true;
      }
    }
    // SYSDATE + 1 has one date, in first place, and stays DateTime; SYSDATE - SYSDATE has two and
    // becomes Float. An operand of unknown type counts as a number of days.
    return (dates == 1 && firstDate) ? ColumnType{FieldType::DateTime, 0} : ColumnType{FieldType::Float, 0};
  }
  if (e.size() == 1) {
    const Tok& t = e[0];
    if (t.kind == T::String) return {FieldType::String, std::max<int>(1, static_cast<int>(t.text.size()))};
    if (t.kind == T::Number) return {FieldType::Float, 0};
    if (t.kind == T::Word) {
      if (t.text == "SYSDATE" || t.text == "SYSTIMESTAMP" || t.text == "CURRENT_DATE") return {FieldType::DateTime, 0};
      if (t.text == "USER") return {FieldType::String, 30};
      if (t.text == "UID" || t.text == "ROWNUM") return {FieldType::Float, 0};
      if (t_resolver && *t_resolver) return (*t_resolver)(t.text);
    }
    return {};
  }
  if (e.size() == 3 && e[0].kind == T::Word && e[1].kind == T::Op && e[1].text == "." && e[2].kind == T::Word) {
    // The resolver gets the bare column name in upper case, without the table alias. A longer path
    // such as SCHEMA.T.NAME stays Unknown.
    if (t_resolver && *t_resolver) return (*t_resolver)(e[2].text);
    return {};
  }
  if (IsCall(e)) return TypeOfCall(e);
  return {};
}

}  // namespace

ColumnType TypeFromDeclared(std::string_view declared) {
  std::string d = UpperText(declared);
  size_t b = d.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  d = d.substr(b);
  auto starts = [&](const char* p) { return d.rfind(p, 0) == 0; };
  if (starts("VARCHAR") || starts("NVARCHAR") || starts("CHAR") || starts("NCHAR") || starts("TEXT") ||
      starts("CHARACTER")) {
    int n = SizeArgument(d);
    // A bare CHAR holds one character; other text types without a length get 255. That 255 is only
    // a default, so the third value returned below stays 0 unless a parenthesis was written.
    if (n <= 0) n = starts("CHAR") && d.find('(') == std::string::npos && !starts("CHARACTER") ? 1 : 255;
    if (starts("TEXT") && d.find('(') == std::string::npos) n = 255;
    return {FieldType::String, n, d.find('(') == std::string::npos ? 0 : n, 0};
  }
  // LONG RAW must be tested before LONG, which is a prefix of it, or binary data would be typed as
  // Memo.
  if (starts("LONG RAW") || starts("BLOB") || starts("RAW") || starts("BFILE")) return {FieldType::Blob, 0};
  if (starts("CLOB") || starts("NCLOB") || starts("LONG")) return {FieldType::Memo, 0};
  if (starts("DATE") || starts("TIMESTAMP") || starts("DATETIME")) return {FieldType::DateTime, 0};
  if (starts("INTEGER") || starts("INT") || starts("SMALLINT") || starts("BIGINT")) return {FieldType::Integer, 0};
  if (starts("NUMBER") || starts("NUMERIC") || starts("DECIMAL") || starts("FLOAT") || starts("REAL") ||
      starts("DOUBLE") || starts("BINARY_")) {
    ColumnType t{FieldType::Float, 0};
    if ((starts("NUMBER") || starts("NUMERIC") || starts("DECIMAL")) && d.find('(') != std::string::npos) {
      t.limit = SizeArgument(d);
      const size_t comma = d.find(',');
      if (comma != std::string::npos) t.scale = std::max(0, std::atoi(d.c_str() + comma + 1));
      // NUMBER(10,2) keeps limit 10 and scale 2. A precision that is no number, or a scale above
      // it as in NUMBER(2,5), clears both, so no limit is claimed.
      if (t.limit <= 0 || t.scale > t.limit) t.limit = t.scale = 0;
    }
    return t;
  }
  if (starts("BOOLEAN")) return {FieldType::Boolean, 0};
  return {};
}

std::vector<ColumnType> TypesFromSelectList(std::string_view sql, size_t columnCount, const ColumnResolver& columns) {
  struct Scope {
    // The destructor clears the pointer on every way out, exceptions included, so it cannot
    // outlive columns. It sets null, not the earlier value: a resolver that called
    // TypesFromSelectList itself would leave the rest of the outer list unresolved.
    explicit Scope(const ColumnResolver* r) { t_resolver = r; }
    ~Scope() { t_resolver = nullptr; }
  } scope(&columns);
  Span toks = Tokenize(sql);
  auto isStar = [](const Span& item) { return !item.empty() && item.back().kind == T::Op && item.back().text == "*" &&
                                              (item.size() == 1 || (item.size() >= 3 && item[item.size() - 2].text == ".")); };
  // Each round peels one "SELECT * FROM ( ... )" layer, 16 at most. Of a UNION only the first
  // branch is read, as SelectList stops at its FROM.
  for (int guard = 0; guard < 16; ++guard) {
    Span list, from;
    if (!SelectList(toks, list, from)) return {};
    auto items = SplitTop(list);
    bool star = items.size() == 1 && isStar(items[0]) && items[0].size() == 1;
    if (!star) {
      // A "T.*" stands for the table's columns, which carry their declared types.
      size_t stars = 0;
      for (auto& item : items) stars += isStar(item);
      // The width of one star follows from the other items; two stars could not be told apart.
      // Without a star the counts must match exactly, or types would land on the wrong columns.
      if (stars > 1 || (stars == 0 && items.size() != columnCount) || (stars == 1 && items.size() - 1 > columnCount))
        return {};
      std::vector<ColumnType> out;
      for (auto& item : items) {
        // With 5 columns and "A, T.*, B" the star fills 5 - 2 = 3 places with default entries, so
        // B lands on the fifth.
        if (isStar(item)) out.resize(out.size() + (columnCount - (items.size() - 1)));
        else out.push_back(TypeOf(WithoutAlias(item)));
      }
      return out;
    }
    // SELECT * FROM ( subquery ) X: the subquery's list names the columns.
    if (from.empty() || from[0].kind != T::Open) return {};
    int depth = 0;
    size_t end = 0;
    for (size_t i = 0; i < from.size(); ++i) {
      if (from[i].kind == T::Open) ++depth;
      if (from[i].kind == T::Close && --depth == 0) {
        end = i;
        break;
      }
    }
    // Only a single subquery: a join after it would add columns.
    for (size_t i = end + 1; i < from.size(); ++i)
      if (from[i].kind == T::Comma || (from[i].kind == T::Word && from[i].text == "JOIN")) return {};
    // The subquery, without its parentheses, is the input of the next round; an alias or WHERE
    // after it adds no columns and is dropped.
    toks = Span(from.begin() + 1, from.begin() + static_cast<long>(end));
  }
  return {};
}

}  // namespace data
