// Oracle compares a number with a text by converting the text to a number; SQLite does so only where
// a column lends its affinity, so 10 = '10' and :P = 10 (P bound as text) would be false. Where one
// side of a comparison is a plain number and the other a text literal or a bind, the other side is
// read through TO_NUMBER (ORA-01722 for a text that is no number, as in Oracle). A call of a text
// function compared with a plain number is read the same way.
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

bool comparison(const Token& t) {
  static const std::set<std::string> ops = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
  return t.is(Tok::Op) && ops.count(t.text);
}

// Operators that would take an operand next to the comparison into a larger expression.
bool binds(const Token& t) {
  static const std::set<std::string> ops = {"+", "-", "*", "/", "||", ".", "::"};
  return t.is(Tok::Op) && ops.count(t.text);
}

bool bindToken(const Token& t) { return t.is(Tok::Op) && t.text.size() > 1 && t.text[0] == '?'; }

// A call of a function that gives text, closed at the significant position `close`: the position of
// its name, when the call stands alone as an operand (SUBSTR(CODE, 1, 1) = 1 compares as numbers).
std::optional<size_t> textCall(const std::vector<Token>& tokens, const std::vector<size_t>& sig, size_t close) {
  static const std::set<std::string> text = {"SUBSTR", "TO_CHAR", "LPAD", "RPAD", "TRIM", "LTRIM", "RTRIM",
                                             "UPPER", "LOWER"};
  int depth = 0;
  for (size_t k = close + 1; k-- > 0;) {
    const Token& t = tokens[sig[k]];
    if (t.isOp(")")) ++depth;
    else if (t.isOp("(") && --depth == 0) {
      if (k == 0 || !tokens[sig[k - 1]].is(Tok::Word) || !text.count(tokens[sig[k - 1]].upper())) return std::nullopt;
      if (k >= 2 && binds(tokens[sig[k - 2]])) return std::nullopt;
      return k - 1;
    }
  }
  return std::nullopt;
}

struct Operand {
  size_t first, last;  // in the list of significant tokens
  bool number, text;
};

}  // namespace

void convertNumericComparisons(std::vector<Token>& tokens) {
  std::vector<size_t> sig;
  bool any = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].blank()) continue;
    sig.push_back(i);
    if (tokens[i].is(Tok::Number)) any = true;
  }
  if (!any) return;
  auto tok = [&](size_t k) -> const Token& { return tokens[sig[k]]; };
  std::vector<size_t> wrap;  // significant positions of the operands to convert
  std::vector<std::pair<size_t, size_t>> calls;  // text-function calls to convert, first and last
  for (size_t k = 1; k + 1 < sig.size(); ++k) {
    if (!comparison(tok(k))) continue;
    if (tok(k - 1).isOp(")") && tok(k + 1).is(Tok::Number) &&
        !(k + 2 < sig.size() && binds(tok(k + 2)))) {
      if (auto first = textCall(tokens, sig, k - 1)) calls.push_back({*first, k - 1});
      continue;
    }
    Operand left{k - 1, k - 1, tok(k - 1).is(Tok::Number), tok(k - 1).is(Tok::String) || bindToken(tok(k - 1))};
    if (k >= 2 && binds(tok(k - 2))) continue;
    size_t r = k + 1;
    bool signed_ = tok(r).isOp("-") && r + 1 < sig.size() && tok(r + 1).is(Tok::Number);
    Operand right{r, signed_ ? r + 1 : r, false, false};
    right.number = tok(right.last).is(Tok::Number);
    right.text = !signed_ && (tok(r).is(Tok::String) || bindToken(tok(r)));
    if (right.last + 1 < sig.size() && binds(tok(right.last + 1))) continue;
    if (left.number && right.text) wrap.push_back(right.first);
    else if (right.number && left.text) wrap.push_back(left.first);
  }
  if (wrap.empty() && calls.empty()) return;
  for (size_t w : wrap) calls.push_back({w, w});
  std::set<size_t> opens, closes;  // token indexes that open or close a conversion
  for (const auto& [first, last] : calls) {
    opens.insert(sig[first]);
    closes.insert(sig[last]);
  }
  std::vector<Token> out;
  out.reserve(tokens.size() + calls.size() * 3);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (opens.count(i)) {
      out.push_back({Tok::Word, "TO_NUMBER"});
      out.push_back({Tok::Op, "("});
    }
    out.push_back(tokens[i]);
    if (closes.count(i)) out.push_back({Tok::Op, ")"});
  }
  tokens = std::move(out);
}

}  // namespace db::sql
