/*
 * Turns the text of an anonymous PL/SQL block into a tree of statements by recursive descent. The
 * text is tokenized once; a single cursor then walks the non-blank tokens, and nested blocks, IFs
 * and loops call back into the same statement reader. Expressions, conditions and SQL are not
 * parsed further but cut out as source text for the runner to evaluate. Once the tree stands, the
 * bind names are gathered from the whole token list.
 */
#include <algorithm>

#include "platform/db/Block.h"
#include "platform/db/Lexer.h"
#include "platform/db/Nesting.h"
#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

class Parser {
 public:
  // sig_ holds the positions in all_ of the non-blank tokens, and pos_ is an index into sig_, not
  // into all_. Matching can thus ignore blanks while text() still reproduces them.
  Parser(std::string_view text) : original_(text), all_(tokenize(text)) {
    for (size_t i = 0; i < all_.size(); ++i)
      if (!all_[i].blank()) sig_.push_back(i);
  }

  std::shared_ptr<Block> top() {
    auto b = block();
    if (pos_ < sig_.size() && !(tok().isOp(";") || tok().isOp("/"))) fail("text after END");
    collectBinds(*b);
    return b;
  }

 private:
  const Token& tok(size_t k = 0) const {
    // Reading past the end yields this blank token, so callers can look ahead without checking
    // bounds.
    static const Token end{Tok::Space, ""};
    return pos_ + k < sig_.size() ? all_[sig_[pos_ + k]] : end;
  }
  bool atEnd() const { return pos_ >= sig_.size(); }
  bool word(std::string_view w, size_t k = 0) const { return tok(k).isWord(w); }
  [[noreturn]] void fail(const std::string& what) const { unsupported(what, original_); }
  void expectWord(std::string_view w) {
    if (!word(w)) fail("expected " + std::string(w) + " near '" + tok().text + "'");
    ++pos_;
  }
  void expectOp(std::string_view o) {
    if (!tok().isOp(o)) fail("expected '" + std::string(o) + "' near '" + tok().text + "'");
    ++pos_;
  }
  void skipSemicolon() {
    if (tok().isOp(";")) ++pos_;
  }
  // Original text of significant tokens [a, b).
  std::string text(size_t a, size_t b) const {
    if (a >= b) return {};
    // The slice runs up to the next significant token, so the blanks before that token come along
    // and are trimmed below.
    size_t from = sig_[a], to = b < sig_.size() ? sig_[b] : all_.size();
    std::string s;
    for (size_t i = from; i < to; ++i) s += all_[i].text;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    return s;
  }
  // Position of the next ';' at depth 0 (or of one of the stop words when given).
  size_t until(std::initializer_list<std::string_view> stops, bool semicolon = true) const {
    int depth = 0;
    for (size_t k = pos_; k < sig_.size(); ++k) {
      const Token& t = all_[sig_[k]];
      // Stops are tested before the depth changes, so ")" can itself be a stop: from the a in "(a,
      // f(b, c))" the search passes over f's parentheses and finds the outer one. With no hit the
      // result is sig_.size().
      if (depth == 0) {
        if (semicolon && t.isOp(";")) return k;
        for (auto s : stops)
          if (t.isWord(s) || t.isOp(s)) return k;
      }
      if (t.isOp("(")) ++depth;
      else if (t.isOp(")")) --depth;
    }
    return sig_.size();
  }

  std::shared_ptr<Block> block() {
    auto b = std::make_shared<Block>();
    if (word("DECLARE")) {
      ++pos_;
      while (!atEnd() && !word("BEGIN")) b->declarations.push_back(declaration());
    }
    expectWord("BEGIN");
    *b->body = statements({"EXCEPTION", "END"});
    if (word("EXCEPTION")) {
      ++pos_;
      while (word("WHEN")) {
        ++pos_;
        Handler h;
        while (!word("THEN")) {
          if (atEnd()) fail("exception handler without THEN");
          // OR merely separates names: "WHEN NO_DATA_FOUND OR TOO_MANY_ROWS THEN" gives a handler
          // with two.
          if (!word("OR")) h.names.push_back(tok().upper());
          ++pos_;
        }
        ++pos_;
        h.body = statements({"WHEN", "END"});
        b->handlers.push_back(std::move(h));
      }
    }
    expectWord("END");
    if (!atEnd() && tok().is(Tok::Word)) ++pos_;  // END name;
    skipSemicolon();
    return b;
  }

  Declaration declaration() {
    Declaration d;
    if (word("CURSOR")) {
      ++pos_;
      d.name = tok().upper();
      ++pos_;
      expectWord("IS");
      size_t e = until({});
      d.cursor = text(pos_, e);
      pos_ = e;
      skipSemicolon();
      return d;
    }
    if (!tok().is(Tok::Word)) fail("declaration near '" + tok().text + "'");
    d.name = tok().upper();
    ++pos_;
    // The declared type is passed over and not kept: "v_total NUMBER(10,2) := 0" yields the name
    // V_TOTAL and the init "0".
    size_t e = until({":=", "DEFAULT"});
    pos_ = e;
    if (tok().isOp(":=") || word("DEFAULT")) {
      ++pos_;
      size_t f = until({});
      d.init = text(pos_, f);
      pos_ = f;
    }
    skipSemicolon();
    return d;
  }

  // Stop words are looked for just where a statement would begin, so the END of a CASE inside an
  // assignment does not close the list. The stop word is left for the caller, whose expectWord
  // also catches a text that ran out.
  Stmts statements(std::initializer_list<std::string_view> stops) {
    Stmts out;
    while (!atEnd()) {
      bool stop = false;
      for (auto s : stops)
        if (word(s)) stop = true;
      if (stop) break;
      out.push_back(statement());
    }
    return out;
  }

  // Blocks, IFs and loops nest through here.
  struct Deeper {
    explicit Deeper(Parser& p) : p_(p) {
      // Nesting recurses on the call stack, so its depth is limited. Past the limit the exception
      // leaves this constructor and the destructor does not run, which does no harm because the
      // parse is abandoned.
      if (++p_.depth_ > kMaxNesting) p_.tooDeepHere();
    }
    ~Deeper() { --p_.depth_; }
    Parser& p_;
  };
  [[noreturn]] void tooDeepHere() const { tooDeep("blocks", original_); }

  Stmt statement() {
    Deeper deeper(*this);
    Stmt s;
    const Token& t = tok();
    std::string u = t.upper();
    if (t.isOp(";")) {
      ++pos_;
      return s;
    }
    if (u == "BEGIN" || u == "DECLARE") {
      s.kind = StmtKind::Block;
      s.block = block();
      return s;
    }
    if (u == "NULL" && tok(1).isOp(";")) {
      pos_ += 2;
      return s;
    }
    if ((u == "COMMIT" || u == "ROLLBACK") && (tok(1).isOp(";") || word("WORK", 1))) {
      s.kind = u == "COMMIT" ? StmtKind::Commit : StmtKind::Rollback;
      pos_ = until({}) ;
      skipSemicolon();
      return s;
    }
    if (u == "IF") return ifStatement();
    if (u == "FOR") return forStatement();
    if (u == "RAISE") {
      ++pos_;
      s.kind = StmtKind::Raise;
      // An empty text marks a bare RAISE, which the runner answers by throwing the error being
      // handled again.
      if (!tok().isOp(";")) s.text = tok().upper(), ++pos_;
      skipSemicolon();
      return s;
    }
    if (u == "RAISE_APPLICATION_ERROR") {
      ++pos_;
      s.kind = StmtKind::RaiseApplicationError;
      s.args = arguments();
      skipSemicolon();
      return s;
    }
    if (u == "SELECT" || u == "WITH") return selectStatement();
    static const char* sqlWords[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "LOCK"};
    for (auto w : sqlWords)
      if (u == w) {
        size_t e = until({});
        s.kind = StmtKind::Sql;
        s.text = text(pos_, e);
        pos_ = e;
        skipSemicolon();
        return s;
      }
    static const char* unknown[] = {"LOOP", "WHILE", "EXIT", "RETURN", "GOTO", "CASE", "OPEN", "FETCH", "CLOSE",
                                    "EXECUTE", "FORALL", "PRAGMA", "SAVEPOINT"};
    for (auto w : unknown)
      if (u == w) fail("PL/SQL statement " + u);
    // Assignment or call.
    size_t e = until({":="});
    // until() also stops at ";", so the token found has to be checked: "v := v + 1;" stops at ":="
    // and gives the target V with the text "v + 1", while "p(1);" stops at its semicolon and is
    // read as a call.
    if (e < sig_.size() && all_[sig_[e]].isOp(":=")) {
      s.kind = StmtKind::Assign;
      s.targets.push_back(target(text(pos_, e)));
      pos_ = e + 1;
      size_t f = until({});
      s.text = text(pos_, f);
      pos_ = f;
      skipSemicolon();
      return s;
    }
    if (!(t.is(Tok::Word) || t.is(Tok::Quoted))) fail("statement starting with '" + t.text + "'");
    s.kind = StmtKind::Call;
    std::string name;
    while (!atEnd() && (tok().is(Tok::Word) || tok().is(Tok::Quoted) || tok().isOp("."))) {
      // Quoted parts lose their quotes but keep their case, plain ones become upper-case:
      // pkg."Proc" gives PKG.Proc.
      name += tok().is(Tok::Quoted) ? tok().text.substr(1, tok().text.size() - 2) : tok().upper();
      ++pos_;
    }
    s.text = name;
    if (tok().isOp("@")) {
      ++pos_;
      if (atEnd() || !tok().is(Tok::Word)) fail("call of " + name + " without its database link");
      s.link = tok().upper();
      ++pos_;
    }
    if (tok().isOp("(")) s.args = arguments();
    if (!tok().isOp(";") && !atEnd()) fail("call of " + name + " followed by '" + tok().text + "'");
    skipSemicolon();
    return s;
  }

  static std::string target(const std::string& t) {
    // Upper-case without spaces is the form in which declared names are stored, so " v_total "
    // becomes V_TOTAL and can be looked up.
    std::string r = upperAscii(t);
    r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
    return r;
  }

  // ( a, name => b, ... )
  std::vector<std::pair<std::string, std::string>> arguments() {
    std::vector<std::pair<std::string, std::string>> out;
    expectOp("(");
    if (tok().isOp(")")) {
      ++pos_;
      return out;
    }
    while (true) {
      std::string name;
      if (tok().is(Tok::Word) && tok(1).isOp("=>")) {
        name = tok().upper();
        pos_ += 2;
      }
      // Commas in nested parentheses lie deeper and do not split: "(f(1, 2), x => 3)" gives the
      // argument "f(1, 2)" and one named X.
      size_t e = until({",", ")"}, false);
      out.emplace_back(name, text(pos_, e));
      pos_ = e;
      if (tok().isOp(",")) {
        ++pos_;
        continue;
      }
      expectOp(")");
      break;
    }
    return out;
  }

  Stmt ifStatement() {
    Stmt s;
    s.kind = StmtKind::If;
    ++pos_;
    while (true) {
      size_t e = until({"THEN"}, false);
      std::string cond = text(pos_, e);
      pos_ = e;
      expectWord("THEN");
      // ELSIF and ELSE become further entries of this list in written order. ELSE has to come
      // last, as the runner takes its empty condition as true.
      s.branches.emplace_back(cond, statements({"ELSIF", "ELSE", "END"}));
      if (word("ELSIF")) {
        ++pos_;
        continue;
      }
      if (word("ELSE")) {
        ++pos_;
        s.branches.emplace_back("", statements({"END"}));
      }
      break;
    }
    expectWord("END");
    expectWord("IF");
    skipSemicolon();
    return s;
  }

  Stmt forStatement() {
    Stmt s;
    ++pos_;
    s.loopVar = tok().upper();
    ++pos_;
    expectWord("IN");
    if (tok().isOp("(")) {
      s.kind = StmtKind::ForCursor;
      size_t open = pos_;
      ++pos_;
      size_t e = until({")"}, false);
      s.text = text(open + 1, e);
      pos_ = e + 1;
    } else {
      // What follows IN is told apart by which comes first: "1 .. 3 LOOP" gives low "1" and high
      // "3", while a name followed by LOOP is a cursor.
      size_t e = until({"LOOP", ".."}, false);
      if (e < sig_.size() && all_[sig_[e]].isOp("..")) {
        s.kind = StmtKind::ForRange;
        s.low = text(pos_, e);
        pos_ = e + 1;
        size_t f = until({"LOOP"}, false);
        s.high = text(pos_, f);
        pos_ = f;
      } else {
        s.kind = StmtKind::ForCursor;
        // The leading \x01 tells the runner to look up the name after it instead of running the
        // text as a query.
        s.text = "\x01";  // a declared cursor
        s.text += tok().upper();
        pos_ = e;
      }
    }
    expectWord("LOOP");
    s.body = statements({"END"});
    expectWord("END");
    expectWord("LOOP");
    skipSemicolon();
    return s;
  }

  Stmt selectStatement() {
    Stmt s;
    s.kind = StmtKind::SelectInto;
    size_t e = until({});
    // SELECT list INTO targets FROM ...
    int depth = 0;
    // Both start at e, meaning not found. FROM counts only after INTO and outside parentheses, so
    // a subquery in the select list is passed over.
    size_t into = e, from = e;
    for (size_t k = pos_; k < e; ++k) {
      const Token& t = all_[sig_[k]];
      if (t.isOp("(")) ++depth;
      else if (t.isOp(")")) --depth;
      else if (depth == 0 && t.isWord("INTO") && into == e) into = k;
      else if (depth == 0 && t.isWord("FROM") && into != e) { from = k; break; }
    }
    if (into == e) fail("SELECT without INTO in a block");
    std::string list = text(pos_ + 1, into);  // without the SELECT keyword
    std::string targets = text(into + 1, from);
    size_t p = 0;
    while (p <= targets.size()) {
      size_t c = targets.find(',', p);
      std::string one = targets.substr(p, c == std::string::npos ? std::string::npos : c - p);
      s.targets.push_back(target(one));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    // The INTO clause drops out: "SELECT a, b INTO x, y FROM t" leaves "a, b FROM t" with targets
    // X and Y, and the runner puts SELECT back in front.
    s.text = list + " " + text(from, e);
    pos_ = e;
    skipSemicolon();
    return s;
  }

  void collectBinds(Block& b) {
    // Going over the tokens rather than the tree picks up the binds of nested blocks too, all
    // listed on the outermost block. Case does not make a new bind: :Id and then :ID give one
    // param ID, spelled Id.
    for (auto& t : all_) {
      if (!t.is(Tok::Bind)) continue;
      std::string spelled = t.text.substr(1);
      std::string name = upperAscii(spelled);
      if (std::find(b.params.begin(), b.params.end(), name) == b.params.end()) {
        b.params.push_back(name);
        b.spelled.push_back(spelled);
      }
    }
  }

  std::string_view original_;
  std::vector<Token> all_;
  std::vector<size_t> sig_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<const Block> parseBlock(std::string_view text) { return Parser(text).top(); }

}  // namespace db::sql
