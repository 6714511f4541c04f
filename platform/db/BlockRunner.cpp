// Runs an anonymous block. Expressions and conditions are evaluated by SQLite itself ("SELECT expr"),
// with the block's variables passed as parameters; SQL statements run on the same session.
#include <map>

#include "platform/db/Block.h"
#include "platform/db/Lexer.h"
#include "platform/db/Locks.h"
#include "platform/db/Routines.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {

using namespace sql;

// One level of names, stored upper-case. Lookups go from the innermost level outward through
// parent, so a nested block's variable or a loop counter hides a like-named outer one while its
// level lives.
struct Scope {
  std::map<std::string, Value> vars;
  std::map<std::string, std::string> cursors;
  Scope* parent = nullptr;
};

// Handlers compare the result with an error's Oracle code and RAISE throws it. A name outside this
// list gives -1, which RAISE refuses.
int handlerCode(const std::string& name) {
  if (name == "NO_DATA_FOUND") return ora::NoDataFound;
  if (name == "DUP_VAL_ON_INDEX") return ora::UniqueConstraint;
  if (name == "TOO_MANY_ROWS") return ora::TooManyRows;
  if (name == "ZERO_DIVIDE") return 1476;
  if (name == "INVALID_NUMBER") return ora::InvalidNumber;
  if (name == "VALUE_ERROR") return 6502;
  return -1;
}

// Walks a parsed block and carries out its statements. binds_ is the caller's vector, parallel to
// rw_.params and written in place, which is how a value assigned to ":NAME" gets back out.
class Runner {
 public:
  Runner(Session& s, const Rewritten& rw, std::vector<Value>& binds) : s_(s), rw_(rw), binds_(binds) {}

  void run(const Block& b, Scope* parent) {
    Scope scope;
    scope.parent = parent;
    // Declarations are evaluated in order, so an initializer can use the variables above it. This
    // happens before the try, so an error here goes past this block's own handlers to the
    // enclosing block.
    for (auto& d : b.declarations) {
      if (!d.cursor.empty()) scope.cursors[d.name] = d.cursor;
      else scope.vars[d.name] = d.init.empty() ? Value() : eval(d.init, scope);
    }
    try {
      runAll(*b.body, scope);
    } catch (const Error& e) {
      for (auto& h : b.handlers) {
        bool match = false;
        for (auto& n : h.names) match |= n == "OTHERS" || handlerCode(n) == e.oracleCode();
        if (!match) continue;
        // The first matching handler runs and the block then ends normally. The previous error is
        // put back so that a bare RAISE in an outer handler still throws the outer error after a
        // nested block has handled its own.
        std::optional<Error> saved = current_;
        current_ = e;
        runAll(h.body, scope);
        current_ = saved;
        return;
      }
      throw;
    }
  }

 private:
  void runAll(const Stmts& stmts, Scope& scope) {
    for (auto& st : stmts) runOne(st, scope);
  }

  Value* find(const std::string& name, Scope& scope) {
    if (!name.empty() && name[0] == ':') return host(name.substr(1));
    for (Scope* sc = &scope; sc; sc = sc->parent) {
      auto it = sc->vars.find(name);
      if (it != sc->vars.end()) return &it->second;
    }
    return nullptr;
  }
  Value* host(const std::string& name) {
    for (size_t i = 0; i < rw_.params.size(); ++i)
      if (rw_.params[i] == name) return &binds_[i];
    return nullptr;
  }
  Value& targetOf(const std::string& name, Scope& scope) {
    Value* v = find(name, scope);
    if (!v) fail("PLS-00201: identifier '" + name + "' must be declared");
    return *v;
  }
  [[noreturn]] void fail(const std::string& msg) const {
    throw Error::oracle(ora::PlsqlError, "line 1, column 1:\n" + msg, {}, rw_.original);
  }

  Statement prepare(const std::string& text, Scope& scope) {
    RewriteOptions opt;
    // Variables of the enclosing levels are listed too, since the text may name them; the
    // statement's parameters are then filled through the same chain of levels.
    for (Scope* sc = &scope; sc; sc = sc->parent)
      for (auto& [k, v] : sc->vars) opt.variables.push_back(k);
    Statement st = prepareWithOptions(s_, text, opt);
    const auto& names = st.parameterNames();
    for (size_t i = 0; i < names.size(); ++i) {
      std::string u = upperAscii(names[i]);
      Value* v = find(u, scope);
      if (!v) v = host(u);
      if (v) st.bind(int(i + 1), *v);
    }
    return st;
  }

  Value eval(const std::string& expr, Scope& scope) {
    Statement st = prepare("SELECT " + expr, scope);
    return st.next() ? st.value(0) : Value();
  }

  void runOne(const Stmt& st, Scope& scope) {
    switch (st.kind) {
      case StmtKind::Null: return;
      case StmtKind::Commit: s_.commit(); return;
      case StmtKind::Rollback: s_.rollback(); return;
      case StmtKind::Block: run(*st.block, &scope); return;
      case StmtKind::Sql: prepare(st.text, scope).execute(); return;
      case StmtKind::Assign: targetOf(st.targets[0], scope) = eval(st.text, scope); return;
      case StmtKind::SelectInto: {
        Statement q = prepare("SELECT " + st.text, scope);
        if (!q.next()) throw Error::oracle(ora::NoDataFound, "no data found", {}, st.text);
        std::vector<Value> row;
        for (int i = 0; i < q.columnCount(); ++i) row.push_back(q.value(i));
        // The second fetch is the test for too many rows. Targets are written after the row and
        // column counts have passed, so a failure of these checks leaves them unchanged.
        if (q.next()) throw Error::oracle(ora::TooManyRows, "exact fetch returns more than requested number of rows", {}, st.text);
        if (row.size() != st.targets.size()) fail("PLS-00394: wrong number of values in the INTO list");
        for (size_t i = 0; i < row.size(); ++i) targetOf(st.targets[i], scope) = row[i];
        return;
      }
      case StmtKind::If:
        for (auto& [cond, body] : st.branches) {
          // The CASE turns a condition that is NULL into 0, so it counts as false and the next
          // branch is tried.
          if (cond.empty() || eval("CASE WHEN " + cond + " THEN 1 ELSE 0 END", scope).asInt() == 1) {
            runAll(body, scope);
            return;
          }
        }
        return;
      case StmtKind::ForCursor: {
        std::string text = st.text;
        if (!text.empty() && text[0] == '\x01') {
          std::string name = text.substr(1);
          text.clear();
          for (Scope* sc = &scope; sc && text.empty(); sc = sc->parent)
            if (auto it = sc->cursors.find(name); it != sc->cursors.end()) text = it->second;
          if (text.empty()) fail("PLS-00201: identifier '" + name + "' must be declared");
        }
        Statement q = prepare(text, scope);
        // The result is read whole before the body first runs, so what the body writes cannot
        // change the rows being looped over.
        std::vector<std::vector<Value>> rows;
        std::vector<Column> cols;
        while (q.next()) {
          cols = q.columns();
          std::vector<Value> r;
          for (int i = 0; i < q.columnCount(); ++i) r.push_back(q.value(i));
          rows.push_back(std::move(r));
        }
        for (auto& r : rows) {
          Scope rec;
          rec.parent = &scope;
          // Columns become variables prefixed with the loop variable: column id of loop variable R
          // is found as "R.ID".
          for (size_t i = 0; i < cols.size(); ++i) rec.vars[st.loopVar + "." + upperAscii(cols[i].name)] = r[i];
          runAll(st.body, rec);
        }
        return;
      }
      case StmtKind::ForRange: {
        // The bounds are evaluated once and are inclusive: 1 .. 3 runs three times, 3 .. 1 not at
        // all. The body sees a copy of the counter, so assigning to it does not change the number
        // of passes.
        std::int64_t lo = eval(st.low, scope).asInt(), hi = eval(st.high, scope).asInt();
        for (std::int64_t i = lo; i <= hi; ++i) {
          Scope loop;
          loop.parent = &scope;
          loop.vars[st.loopVar] = Value(i);
          runAll(st.body, loop);
        }
        return;
      }
      case StmtKind::Raise: {
        if (st.text.empty()) {
          if (!current_) fail("PLS-00367: a RAISE statement with no exception name must be inside an exception handler");
          throw *current_;
        }
        int code = handlerCode(st.text);
        if (code < 0) fail("PLS-00201: identifier '" + st.text + "' must be declared");
        throw Error::oracle(code, code == ora::NoDataFound ? "no data found" : st.text);
      }
      case StmtKind::RaiseApplicationError: {
        if (st.args.size() < 2) fail("PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'");
        // The sign is dropped because codes are held as positive numbers here: -20001 is raised as
        // 20001.
        int code = int(std::llabs(eval(st.args[0].second, scope).asInt()));
        std::string msg = eval(st.args[1].second, scope).asString();
        throw Error::oracle(code, msg);
      }
      case StmtKind::Call: call(st, scope); return;
    }
  }

  void call(const Stmt& st, Scope& scope) {
    const Routine* r = Routines::global().find(st.text);
    if (!r || r->isTable()) fail("PLS-00201: identifier '" + st.text + "' must be declared");
    // argOf[k] is the index of the argument given for parameter k, or -1. With parameters A, B and
    // C, the call p(1, C => 3) gives {0, -1, 1}. A surplus positional argument or an unknown name
    // gets a slot past the end and fails.
    std::vector<int> argOf(r->params.size(), -1);
    for (size_t i = 0, positional = 0; i < st.args.size(); ++i) {
      size_t slot = positional;
      if (!st.args[i].first.empty()) {
        slot = r->params.size();
        for (size_t k = 0; k < r->params.size(); ++k)
          if (r->params[k].name == st.args[i].first) slot = k;
      } else {
        ++positional;
      }
      if (slot >= r->params.size())
        fail("PLS-00306: wrong number or types of arguments in call to '" + r->name + "'");
      argOf[slot] = int(i);
    }
    // IN values in one evaluation.
    std::string list;
    std::vector<size_t> evaluated;
    std::vector<Value> args(r->params.size());
    for (size_t k = 0; k < r->params.size(); ++k) {
      const RoutineParam& p = r->params[k];
      if (argOf[k] < 0) {
        if (!p.defaultValue && p.mode == ParamMode::In)
          fail("PLS-00306: wrong number or types of arguments in call to '" + r->name + "'");
        // An omitted OUT or IN OUT parameter without a default starts as a default Value, and its
        // result is not copied back.
        if (p.defaultValue) args[k] = *p.defaultValue;
        continue;
      }
      const std::string& expr = st.args[size_t(argOf[k])].second;
      if (p.mode == ParamMode::In) {
        list += (list.empty() ? "" : ", ") + expr;
        evaluated.push_back(k);
      } else {
        // An OUT or IN OUT argument has to name a variable or a bind; looking it up here makes the
        // call fail before the routine runs.
        Value& t = targetOf(Parser::target(expr), scope);
        if (p.mode == ParamMode::InOut) args[k] = t;
      }
    }
    if (!evaluated.empty()) {
      Statement q = prepare("SELECT " + list, scope);
      q.next();
      // Columns and parameters are numbered apart once an OUT or omitted parameter lies between,
      // so evaluated[i] tells which parameter column i fills.
      for (size_t i = 0; i < evaluated.size(); ++i) args[evaluated[i]] = q.value(int(i));
    }
    if (!r->body) fail("PLS-00201: identifier '" + st.text + "' must be declared");
    {
      // pkg.routine@LINK: the routine's own statements read and write the linked file's tables.
      struct AtLink {
        // The destructor puts the link back even when the routine throws. A call without a link
        // leaves the current one in force.
        std::string& link;
        std::string saved;
        AtLink(std::string& l, const std::string& to) : link(l), saved(l) {
          if (!to.empty()) link = to;
        }
        ~AtLink() { link = saved; }
      } atLink(s_.impl().link, st.link);
      r->body(s_, args);
    }
    // Copying back waits until the body has returned, so a routine that throws leaves the caller's
    // variables as they were.
    for (size_t k = 0; k < r->params.size(); ++k)
      if (r->params[k].mode != ParamMode::In && argOf[k] >= 0)
        targetOf(Parser::target(st.args[size_t(argOf[k])].second), scope) = args[k];
  }

  struct Parser {
    static std::string target(const std::string& t) {
      std::string r = upperAscii(t);
      std::string out;
      for (char c : r)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
      return out;
    }
  };

  Session& s_;
  const Rewritten& rw_;
  std::vector<Value>& binds_;
  std::optional<Error> current_;
};

}  // namespace

void runBlock(Session& session, const Rewritten& rw, std::vector<Value>& binds) {
  Session::Impl& m = session.impl();
  // The block is one statement: when it fails, what it did since its last COMMIT is undone.
  std::uint64_t ends = m.transactionEnds;
  // This has to be read before the SAVEPOINT, because in SQLite a SAVEPOINT outside a transaction
  // opens one.
  const bool opens = !session.inTransaction();
  const std::size_t survivingMark = m.surviving.size();
  m.exec("SAVEPOINT zv_block");
  // With the count already above zero an enclosing block's savepoint stands, and the answer
  // recorded for the outermost one is kept.
  if (m.blockSavepoints++ == 0) m.blockOpenedTransaction = opens;
  struct Depth {
    int& d;
    Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  };
  try {
    {
      Depth depth(m.blockDepth);
      Runner(session, rw, binds).run(*rw.block, nullptr);
    }
    // Releasing the savepoint ends the transaction the block opened: when that fails, the block is
    // undone like one that failed, rather than left open for later statements to pile onto.
    if (m.transactionEnds == ends) m.exec("RELEASE zv_block");
  } catch (...) {
    // An unchanged counter means the savepoint still exists. A transaction that ended inside the
    // block took the savepoint with it, so there is nothing left to undo or release.
    if (m.transactionEnds == ends) {
      --m.blockSavepoints;
      try {
        // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack, hence the
        // RELEASE after it. A failure of either is swallowed so that the rethrow below reports the
        // block's own error.
        m.exec("ROLLBACK TO zv_block");
        m.exec("RELEASE zv_block");
      } catch (...) {
      }
      if (survivingMark <= m.surviving.size()) m.reapplySurviving(survivingMark);
      if (!session.inTransaction()) {
        releaseTableLocks(m);
        m.flushSurviving();
      }
    }
    throw;
  }
  if (m.transactionEnds == ends) --m.blockSavepoints;
  // Inside a caller's transaction the table locks are left alone here; they are released once no
  // transaction remains, as on the failure path.
  if (!session.inTransaction()) {
    releaseTableLocks(m);
    m.flushSurviving();
  }
}

}  // namespace db
