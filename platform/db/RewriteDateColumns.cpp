// Columns read straight into TO_CHAR(x) or into || are wrapped as zv_date_col(x, 'tables', 'COLUMN'):
// the text names the tables the column can come from, the session knows their declared types, and a
// DATE column's value then writes itself in the session's date format as Oracle's does.
//
// A bind compared with a column (=, <, ..., BETWEEN) is noted with the same names (Rewritten::dateBinds):
// bound as a text against a DATE column, it is read by the session's date format when it is bound, as
// Oracle converts it, instead of comparing a text with a day serial.
#include <map>
#include <set>

#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

bool reserved(const Token& t) {
  static const std::set<std::string> k = {
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "END", "AS", "ON", "IN", "IS",
      "LIKE", "BETWEEN", "ORDER", "GROUP", "BY", "HAVING", "UNION", "EXCEPT", "INTERSECT", "INTO", "VALUES",
      "SET", "CASE", "DISTINCT", "ALL", "ESCAPE", "ASC", "DESC", "NULLS", "LIMIT", "JOIN", "LEFT", "RIGHT",
      "INNER", "OUTER", "CROSS", "NATURAL", "USING", "OVER", "PARTITION", "UPDATE", "DELETE", "INSERT",
      "EXISTS", "WITH", "NULL", "OFFSET", "RETURNING"};
  return t.is(Tok::Word) && k.count(t.upper());
}

// JOIN, also as the one word "LEFT JOIN" the outer-join step writes.
bool joins(const Token& t) {
  return t.is(Tok::Word) && t.text.size() >= 4 && equalsNoCase(std::string_view(t.text).substr(t.text.size() - 4), "JOIN");
}

bool name(const Token& t) { return (t.is(Tok::Word) && !reserved(t)) || t.is(Tok::Quoted); }

std::string nameOf(const Token& t) { return t.is(Tok::Quoted) ? t.text.substr(1, t.text.size() - 2) : t.upper(); }

class DateColumns {
 public:
  DateColumns(std::vector<Token>& t, std::vector<DateBind>* dateBinds) : t_(t), dateBinds_(dateBinds) {
    for (size_t i = 0; i < t_.size(); ++i)
      if (!t_[i].blank()) sig_.push_back(i);
    // A parenthesis left open has its partner past the end: a jump to it ends the walk.
    std::vector<size_t> stack;
    close_.assign(sig_.size(), sig_.size());
    for (size_t k = 0; k < sig_.size(); ++k) {
      if (tok(k).isOp("(")) stack.push_back(k);
      else if (tok(k).isOp(")") && !stack.empty()) close_[stack.back()] = k, stack.pop_back();
    }
  }

  void run() {
    for (size_t k = 0; k < sig_.size(); ++k)
      if (tok(k).isWord("FROM") || joins(tok(k)) || tok(k).isWord("UPDATE")) tables(k + 1);
    if (all_.empty()) return;
    for (size_t k = 0; k + 1 < sig_.size(); ++k) {
      bool toChar = tok(k).isWord("TO_CHAR"), concat = tok(k).isWord("ZV_CONCAT");
      if ((toChar || concat) && tok(k + 1).isOp("(") && close_[k + 1] > k + 1) arguments(k + 1, toChar);
    }
    if (dateBinds_) comparisons();
    if (wraps_.empty()) return;
    std::vector<Token> out;
    out.reserve(t_.size() + wraps_.size() * 8);
    size_t from = 0;
    for (auto& [first, w] : wraps_) {
      out.insert(out.end(), t_.begin() + long(from), t_.begin() + long(first));
      out.push_back({Tok::Word, "zv_date_col"});
      out.push_back({Tok::Op, "("});
      out.insert(out.end(), t_.begin() + long(first), t_.begin() + long(w.end));
      out.push_back({Tok::Op, ","});
      out.push_back({Tok::String, "'" + w.tables + "'"});
      out.push_back({Tok::Op, ","});
      out.push_back({Tok::String, "'" + w.column + "'"});
      out.push_back({Tok::Op, ")"});
      from = w.end;
    }
    out.insert(out.end(), t_.begin() + long(from), t_.end());
    t_ = std::move(out);
  }

 private:
  struct Wrap {
    size_t end = 0;  // one past the column's last token
    std::string tables, column;
  };

  const Token& tok(size_t k) const { return t_[sig_[k]]; }
  bool has(size_t k) const { return k < sig_.size(); }

  // table [alias] {, table [alias]} after FROM; one table after JOIN and UPDATE. Subqueries and
  // tables of linked databases have no name to look up.
  void tables(size_t k) {
    while (has(k)) {
      std::string table;
      if (tok(k).isOp("(")) {
        k = close_[k] + 1;
      } else if (name(tok(k))) {
        table = nameOf(tok(k++));
        if (has(k + 1) && tok(k).isOp(".") && name(tok(k + 1))) table.clear(), k += 2;
      } else {
        return;
      }
      if (has(k) && tok(k).isWord("AS")) ++k;
      std::string alias;
      if (has(k) && name(tok(k))) alias = nameOf(tok(k++));
      if (!table.empty()) {
        all_.insert(table);
        aliases_[table] = table;
        if (!alias.empty()) aliases_[alias] = table;
      }
      if (!has(k) || !tok(k).isOp(",")) return;
      ++k;
    }
  }

  void arguments(size_t open, bool single) {
    size_t close = close_[open];
    std::vector<std::pair<size_t, size_t>> args;
    size_t start = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
      if (tok(k).isOp("(")) k = close_[k];
      else if (tok(k).isOp(",")) args.emplace_back(start, k), start = k + 1;
    }
    args.emplace_back(start, close);
    if (single && args.size() != 1) return;
    for (auto [a, b] : args) column(a, b);
  }

  static bool comparison(const Token& t) {
    static const std::set<std::string> ops = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    return t.is(Tok::Op) && ops.count(t.text);
  }
  // Operators that would make an operand next to the comparison part of a larger expression.
  static bool operand(const Token& t) {
    static const std::set<std::string> ops = {"+", "-", "*", "/", "||", ".", "::"};
    return t.is(Tok::Op) && ops.count(t.text);
  }
  static bool bind(const Token& t) { return t.is(Tok::Op) && t.text.size() > 1 && t.text[0] == '?'; }

  // The column standing alone at [a, b): COLUMN or QUALIFIER.COLUMN, not a call nor part of a sum.
  bool columnAt(size_t a, size_t b) const {
    if (!has(b - 1) || (a > 0 && operand(tok(a - 1))) || (has(b) && (operand(tok(b)) || tok(b).isOp("("))))
      return false;
    if (b == a + 1) return tok(a).is(Tok::Word) && !reserved(tok(a));
    return b == a + 3 && name(tok(a)) && tok(a + 1).isOp(".") && tok(a + 2).is(Tok::Word);
  }
  // A bind standing alone at position k.
  bool bindAt(size_t k) const {
    return has(k) && bind(tok(k)) && !(k > 0 && operand(tok(k - 1))) && !(has(k + 1) && operand(tok(k + 1)));
  }
  void compareWith(size_t a, size_t b, size_t value) {
    Wrap w;
    if (!resolve(a, b, w)) return;
    dateBinds_->push_back({size_t(std::stoul(tok(value).text.substr(1))) - 1, w.tables, w.column});
  }

  // Comparisons of WHERE, ON and HAVING: after SET an "=" assigns, and writes convert on their own.
  void comparisons() {
    bool assigning = false;
    int depth = 0, setDepth = -1;
    for (size_t k = 0; k < sig_.size(); ++k) {
      if (tok(k).isOp("(")) ++depth;
      else if (tok(k).isOp(")")) --depth;
      if (tok(k).isWord("SET")) assigning = true, setDepth = depth;
      else if (tok(k).isWord("WHERE") && depth == setDepth) assigning = false;
      if (assigning || k == 0 || k + 1 >= sig_.size()) continue;
      if (comparison(tok(k))) {
        if (bindAt(k + 1)) {
          if (k >= 3 && columnAt(k - 3, k)) compareWith(k - 3, k, k + 1);
          else if (columnAt(k - 1, k)) compareWith(k - 1, k, k + 1);
        } else if (bindAt(k - 1)) {
          if (columnAt(k + 1, k + 2)) compareWith(k + 1, k + 2, k - 1);
          else if (columnAt(k + 1, k + 4)) compareWith(k + 1, k + 4, k - 1);
        }
      } else if (tok(k).isWord("BETWEEN") && k + 3 < sig_.size() && tok(k + 2).isWord("AND")) {
        size_t a = k >= 3 && columnAt(k - 3, k) ? k - 3 : columnAt(k - 1, k) ? k - 1 : k;
        if (a == k) continue;
        for (size_t v : {k + 1, k + 3})
          if (has(v) && bind(tok(v)) && !(has(v + 1) && operand(tok(v + 1)))) compareWith(a, k, v);
      }
    }
  }

  // A bare column, COLUMN or QUALIFIER.COLUMN.
  void column(size_t a, size_t b) {
    Wrap w;
    if (resolve(a, b, w)) wraps_.emplace(sig_[a], Wrap{sig_[b - 1] + 1, w.tables, w.column});
  }

  // The tables the column at [a, b) may come from.
  bool resolve(size_t a, size_t b, Wrap& w) const {
    std::string tables, col;
    if (b == a + 1 && tok(a).is(Tok::Word) && !reserved(tok(a))) {
      col = tok(a).upper();
      for (auto& t : all_) tables += (tables.empty() ? "" : ",") + t;
    } else if (b == a + 3 && name(tok(a)) && tok(a + 1).isOp(".") && tok(a + 2).is(Tok::Word)) {
      auto it = aliases_.find(nameOf(tok(a)));
      if (it == aliases_.end()) return false;
      tables = it->second;
      col = tok(a + 2).upper();
    } else {
      return false;
    }
    if (tables.find('\'') != std::string::npos) return false;
    w.tables = std::move(tables);
    w.column = std::move(col);
    return true;
  }

  std::vector<Token>& t_;
  std::vector<size_t> sig_;    // indices of the tokens that are not blanks or comments
  std::vector<size_t> close_;  // for an opening parenthesis (in sig_), its closing one (sig_.size(): none)
  std::set<std::string> all_;
  std::map<std::string, std::string> aliases_;
  std::map<size_t, Wrap> wraps_;
  std::vector<DateBind>* dateBinds_;
};

}  // namespace

void markDateColumns(std::vector<Token>& tokens, std::vector<DateBind>* dateBinds) {
  bool any = false;
  for (auto& t : tokens)
    if (t.isWord("TO_CHAR") || t.isWord("ZV_CONCAT") || (dateBinds && t.is(Tok::Op) && t.text[0] == '?')) {
      any = true;
      break;
    }
  if (!any) return;
  DateColumns(tokens, dateBinds).run();
}

}  // namespace db::sql
