#include "platform/data/FilterExpression.h"

#include <cctype>

#include "platform/data/DataSet.h"
#include "platform/data/Errors.h"

namespace data {

struct FilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Literal } kind;
  std::unique_ptr<Node> left, right;
  std::string op;
  int field = -1;  // Compare: left side field (or -1 when the left is a literal)
  int rightField = -1;
  Variant value;   // literal of the right side (or of a Literal node)

  bool Eval(const std::vector<Variant>& row) const;
};

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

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

bool FilterExpression::Node::Eval(const std::vector<Variant>& row) const {
  switch (kind) {
    case And: return left->Eval(row) && right->Eval(row);
    case Or: return left->Eval(row) || right->Eval(row);
    case Not: return !left->Eval(row);
    case IsNull: return row[static_cast<size_t>(field)].IsNull();
    case IsNotNull: return !row[static_cast<size_t>(field)].IsNull();
    case Literal: return value.AsBoolean();
    case Compare: {
      const Variant& a = field >= 0 ? row[static_cast<size_t>(field)] : value;
      const Variant& b = rightField >= 0 ? row[static_cast<size_t>(rightField)] : value;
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

class Parser {
 public:
  Parser(std::string_view text, const DataSet& ds) : t_(text), ds_(ds) {}

  std::unique_ptr<FilterExpression::Node> Run() {
    auto n = ParseOr();
    Skip();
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
  bool Keyword(std::string_view kw) {
    Skip();
    if (t_.size() - i_ < kw.size()) return false;
    for (size_t k = 0; k < kw.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(t_[i_ + k])) != kw[k]) return false;
    size_t e = i_ + kw.size();
    if (e < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[e])) || t_[e] == '_')) return false;
    i_ = e;
    return true;
  }
  std::unique_ptr<Node> Make(Node::Kind k, std::unique_ptr<Node> l, std::unique_ptr<Node> r = nullptr) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }
  std::unique_ptr<Node> ParseOr() {
    auto l = ParseAnd();
    while (Keyword("OR")) l = Make(Node::Or, std::move(l), ParseAnd());
    return l;
  }
  std::unique_ptr<Node> ParseAnd() {
    auto l = ParseNot();
    while (Keyword("AND")) l = Make(Node::And, std::move(l), ParseNot());
    return l;
  }
  std::unique_ptr<Node> ParseNot() {
    if (Keyword("NOT")) return Make(Node::Not, ParseNot());
    return ParsePrimary();
  }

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
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      size_t b = i_++;
      while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
      o.value = Variant(std::stod(std::string(t_.substr(b, i_ - b))));
      return o;
    }
    std::string name;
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
    if (l.field < 0 && r.field >= 0) {  // literal on the left: mirror the comparison
      std::swap(l, r);
      if (op == "<") n->op = ">";
      else if (op == ">") n->op = "<";
      else if (op == "<=") n->op = ">=";
      else if (op == ">=") n->op = "<=";
    }
    n->field = l.field;
    n->rightField = r.field;
    n->value = l.field >= 0 ? r.value : l.value;
    return n;
  }

  std::string_view t_;
  const DataSet& ds_;
  size_t i_ = 0;
};

}  // namespace

FilterExpression::FilterExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::Parse(std::string_view text, const DataSet& ds) {
  return std::unique_ptr<FilterExpression>(new FilterExpression(Parser(text, ds).Run()));
}

bool FilterExpression::Evaluate(const std::vector<Variant>& row) const { return root_->Eval(row); }

}  // namespace data
