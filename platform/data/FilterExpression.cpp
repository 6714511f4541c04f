/*
 * Turns a dataset's filter text into a tree of nodes and tests rows against it. Parse runs a
 * recursive-descent parser in which OR binds loosest, then AND, then NOT, then a comparison or
 * parenthesis, and any text left over is an error. Field names become positions while parsing, so
 * Evaluate only indexes the row and never looks up a name. The row must therefore hold its values
 * in the field order of the dataset at parse time, and a change of that order calls for a new
 * Parse.
 */
#include "platform/data/FilterExpression.h"

#include <cctype>
#include <charconv>

#include "platform/data/DataSet.h"
#include "platform/data/Errors.h"

namespace data {

// One tagged struct serves all kinds, and kind decides which members count. The parser must fill
// those members, since Eval does not check them: IsNull and IsNotNull need a valid field, Not
// exactly one term.
struct FilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Literal } kind;
  // And, Or: every term of the chain, so that "a AND b AND ..." stays one level deep however long;
  // Not: the one negated term.
  std::vector<std::unique_ptr<Node>> terms;
  std::string op;
  int field = -1;  // Compare: left side field (or -1 when the left is a literal)
  int rightField = -1;
  Variant leftValue;  // literal of the left side, when field is -1
  Variant value;      // literal of the right side (or of a Literal node)

  bool Eval(const std::vector<Variant>& row) const;
};

namespace {

// A text shorter than the prefix compares unequal, so no length test is needed.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A right-hand text ending in '*' counts as equal when the left value starts with the part before
// it: 'AB*' against ABC gives 0, so "=" holds and "<>" does not. A lone '*' matches any value that
// is not Null. Without a match the ordinary comparison, star included, supplies the order.
int CompareForFilter(const Variant& a, const Variant& b, bool& partialMatch) {
  partialMatch = false;
  if (const std::string* sb = b.StringPtr(); sb && !sb->empty() && sb->back() == '*' && !a.IsNull()) {
    std::string prefix = sb->substr(0, sb->size() - 1);
    partialMatch = StartsWith(a.AsString(), prefix);
    return partialMatch ? 0 : CompareVariants(a, b);
  }
  return CompareVariants(a, b);
}

}  // namespace

// And and Or stop at the first term that settles the result. Positions index the row unchecked, so
// a row shorter than the dataset's field list must not be passed.
bool FilterExpression::Node::Eval(const std::vector<Variant>& row) const {
  switch (kind) {
    case And:
      for (auto& t : terms)
        if (!t->Eval(row)) return false;
      return true;
    case Or:
      for (auto& t : terms)
        if (t->Eval(row)) return true;
      return false;
    case Not: return !terms[0]->Eval(row);
    case IsNull: return row[static_cast<size_t>(field)].IsNull();
    case IsNotNull: return !row[static_cast<size_t>(field)].IsNull();
    case Literal: return value.AsBoolean();
    case Compare: {
      const Variant& a = field >= 0 ? row[static_cast<size_t>(field)] : leftValue;
      const Variant& b = rightField >= 0 ? row[static_cast<size_t>(rightField)] : value;
      // Null never equals or orders against anything: "<>" is true when exactly one side is Null,
      // and the other operators give false. So "X = NULL" matches no row, and IS NULL is the test
      // to write.
      if (a.IsNull() || b.IsNull()) return op == "<>" ? a.IsNull() != b.IsNull() : false;
      bool partial;
      int c = CompareForFilter(a, b, partial);
      if (op == "=") return c == 0;
      if (op == "<>") return c != 0;
      if (op == "<") return c < 0;
      if (op == ">") return c > 0;
      if (op == "<=") return c <= 0;
      if (op == ">=") return c >= 0;
      return false;
    }
  }
  return false;
}

namespace {

// Holds a view of the text and a reference to the dataset, so both must outlive Run. i_ is the
// next unread character and never passes the end, which the subtractions and substr calls rely on.
class Parser {
 public:
  Parser(std::string_view text, const DataSet& ds) : t_(text), ds_(ds) {}

  std::unique_ptr<FilterExpression::Node> Run() {
    auto n = ParseOr();
    Skip();
    // Without this test a filter such as "A = 1 B = 2" would be accepted with its second half
    // ignored.
    if (i_ != t_.size()) Fail("texto inesperado");
    return n;
  }

 private:
  using Node = FilterExpression::Node;

  [[noreturn]] void Fail(const std::string& why) const {
    throw DataError(ds_.DisplayName() + ": filtro inválido (" + why + "): " + std::string(t_));
  }
  void Skip() {
    while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  // Consumes the word only on a full match, though leading blanks are skipped either way. kw must
  // be in capitals, as only the filter's side is converted.
  bool Keyword(std::string_view kw) {
    Skip();
    if (t_.size() - i_ < kw.size()) return false;
    for (size_t k = 0; k < kw.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(t_[i_ + k])) != kw[k]) return false;
    size_t e = i_ + kw.size();
    // The word must end here, so that a name such as ORDEM is not read as OR followed by DEM.
    if (e < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[e])) || t_[e] == '_')) return false;
    i_ = e;
    return true;
  }
  // The terms of a chain joined by one keyword; a single term stands alone.
  template <class Next>
  std::unique_ptr<Node> Chain(Node::Kind k, std::string_view keyword, Next next) {
    auto first = (this->*next)();
    if (!Keyword(keyword)) return first;
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->terms.push_back(std::move(first));
    // The keyword before this term was already consumed above, so each pass reads the term first
    // and then looks for another keyword.
    do n->terms.push_back((this->*next)());
    while (Keyword(keyword));
    return n;
  }
  std::unique_ptr<Node> ParseOr() { return Chain(Node::Or, "OR", &Parser::ParseAnd); }
  std::unique_ptr<Node> ParseAnd() { return Chain(Node::And, "AND", &Parser::ParseNot); }
  // Calls itself, so NOT may be repeated. It binds tighter than AND: "NOT A = 1 AND B = 2" negates
  // only the first comparison.
  std::unique_ptr<Node> ParseNot() {
    if (!Keyword("NOT")) return ParsePrimary();
    Nested nested(*this);
    auto n = std::make_unique<Node>();
    n->kind = Node::Not;
    n->terms.push_back(ParseNot());
    return n;
  }

  // Each parenthesis and NOT is a level of the parser's own recursion (and of the tree's); a text
  // nested past any real filter is refused before it can exhaust the stack.
  static constexpr int kMaxDepth = 200;
  struct Nested {
    explicit Nested(Parser& p) : p(p) {
      // Levels up to 200 pass and the next one fails. When Fail throws here the destructor does
      // not run and depth_ stays raised, which does no harm because the exception also ends the
      // parse.
      if (++p.depth_ > kMaxDepth) p.Fail("aninhamento acima de " + std::to_string(kMaxDepth) + " níveis");
    }
    ~Nested() { --p.depth_; }
    Parser& p;
  };

  // An operand: a field (index >= 0) or a literal.
  struct Operand {
    int field = -1;
    Variant value;
  };

  Operand ParseOperand() {
    Skip();
    if (i_ >= t_.size()) Fail("operando ausente");
    char c = t_[i_];
    Operand o;
    if (c == '\'') {
      std::string s;
      ++i_;
      for (;;) {
        if (i_ >= t_.size()) Fail("texto sem aspas de fechamento");
        if (t_[i_] == '\'') {
          // A doubled quote stands for one quote inside the text: 'D''AGUA' gives D'AGUA.
          if (i_ + 1 < t_.size() && t_[i_ + 1] == '\'') {
            s += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        s += t_[i_++];
      }
      o.value = Variant(s);
      return o;
    }
    // Reads digits and points only, with '.' as the decimal point whatever the locale. An exponent
    // is not part of the number, so in "VALOR > 1e5" the "e5" is left over and the filter is
    // refused.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      size_t b = i_++;
      while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
      // The whole run must be one finite number: "-", "1.2.3" and a 400-digit number are not.
      const std::string_view digits = t_.substr(b, i_ - b);
      double number = 0;
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (error != std::errc() || end != digits.data() + digits.size())
        Fail("número inválido: " + std::string(digits));
      o.value = Variant(number);
      return o;
    }
    std::string name;
    // A delimited name may hold blanks and is always a field, so [NULL] names a column while a
    // bare NULL is the Null literal.
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      size_t e = t_.find(close, i_ + 1);
      if (e == std::string_view::npos) Fail("nome de campo sem fechamento");
      name = std::string(t_.substr(i_ + 1, e - i_ - 1));
      i_ = e + 1;
    } else {
      size_t b = i_;
      while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_' ||
                                static_cast<unsigned char>(t_[i_]) >= 0x80))
        ++i_;
      if (b == i_) Fail("operando inválido");
      name = std::string(t_.substr(b, i_ - b));
      // The operand is returned untouched: field -1 and a Null value.
      if (name.size() == 4 && (name == "NULL" || name == "null" || name == "Null")) return o;
    }
    Field* f = ds_.FindField(name);
    if (!f) throw DataError(ds_.DisplayName() + ": Campo '" + name + "' não encontrado");
    o.field = f->Index();
    return o;
  }

  std::unique_ptr<Node> ParsePrimary() {
    Skip();
    if (i_ < t_.size() && t_[i_] == '(') {
      ++i_;
      Nested nested(*this);
      auto n = ParseOr();
      Skip();
      if (i_ >= t_.size() || t_[i_] != ')') Fail("parêntese não fechado");
      ++i_;
      return n;
    }
    Operand l = ParseOperand();
    if (Keyword("IS")) {
      bool negate = Keyword("NOT");
      if (!Keyword("NULL")) Fail("IS sem NULL");
      if (l.field < 0) Fail("IS NULL sem campo");
      auto n = std::make_unique<Node>();
      n->kind = negate ? Node::IsNotNull : Node::IsNull;
      n->field = l.field;
      return n;
    }
    Skip();
    // Two-character operators come first; otherwise "<=" would match "<" and leave "=" to be read
    // as an operand.
    static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
    std::string op;
    for (const char* candidate : ops) {
      std::string_view cv(candidate);
      if (t_.substr(i_, cv.size()) == cv) {
        op = cv == "!=" ? "<>" : std::string(cv);
        i_ += cv.size();
        break;
      }
    }
    if (op.empty()) {
      // A field cannot stand alone as a condition, while a lone literal can and is judged by
      // AsBoolean.
      if (l.field >= 0) Fail("operador ausente");
      auto n = std::make_unique<Node>();
      n->kind = Node::Literal;
      n->value = l.value;
      return n;
    }
    Operand r = ParseOperand();
    auto n = std::make_unique<Node>();
    n->kind = Node::Compare;
    n->op = op;
    // Keeps the field on the left, where Eval expects it: "10 < VALOR" becomes VALOR > 10. "=" and
    // "<>" read the same both ways. The swap also puts a literal ending in '*' on the side where
    // CompareForFilter looks for it.
    if (l.field < 0 && r.field >= 0) {  // literal on the left: mirror the comparison
      std::swap(l, r);
      if (op == "<") n->op = ">";
      else if (op == ">") n->op = "<";
      else if (op == "<=") n->op = ">=";
      else if (op == ">=") n->op = "<=";
    }
    n->field = l.field;
    n->rightField = r.field;
    n->leftValue = std::move(l.value);
    n->value = std::move(r.value);
    return n;
  }

  std::string_view t_;
  const DataSet& ds_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

FilterExpression::FilterExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here because destroying root_ needs the complete Node, which the header only declares.
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::Parse(std::string_view text, const DataSet& ds) {
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<FilterExpression>(new FilterExpression(Parser(text, ds).Run()));
}

bool FilterExpression::Evaluate(const std::vector<Variant>& row) const { return root_->Eval(row); }

}  // namespace data
