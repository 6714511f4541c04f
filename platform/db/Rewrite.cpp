/*
 * Turns Oracle statement text into SQLite text and keeps the results in a process-wide cache. A
 * statement is split into tokens and classified by its leading word; a block goes to its own
 * parser, and the rest passes through PassA, which resolves names, binds, links and Oracle
 * spellings into a fresh token list. Later passes work on that list in a fixed order, since they
 * look for the quoted "SCHEMA.TABLE" names PassA produces. The cache is shared between threads
 * under one mutex and is tied to the generation of the routine registry, because whether a name is
 * a call or a table depends on what is registered.
 */
#include "platform/db/Rewrite.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/db/Block.h"
#include "platform/db/Error.h"
#include "platform/db/Lexer.h"
#include "platform/db/Nesting.h"
#include "platform/db/RewritePasses.h"
#include "platform/db/Routines.h"

namespace db::sql {

namespace {

// Upper-case, since isKorvaSchema compares exactly. Membership decides whether PassA folds a
// dotted name into one quoted name and whether aliasBareTables gives that table an alias, so a new
// schema has to be added here for both.
constexpr std::string_view kSchemas[] = {
    "KORVA",    "KORVA_MAT", "KORVA_FIS", "KORVA_FIN", "KORVA_NFE", "KORVA_VEN", "KORVA_PDV", "KORVA_GER",
    "KORVA_RH", "KORVA_PEC", "KORVA_PCP", "KORVA_FRO", "KORVA_MAN", "KORVA_COOP", "KORVA_ACAD", "KORVA_AGR"};

Token word(std::string s) { return {Tok::Word, std::move(s)}; }
Token op(std::string s) { return {Tok::Op, std::move(s)}; }
Token quoted(const std::string& s) { return {Tok::Quoted, "\"" + s + "\""}; }

// The name as the registry and the tables hold it: a quoted name keeps its case without the
// quotes, a plain one is folded to upper case, so pedido gives PEDIDO and "Pedido" gives Pedido.
std::string unquote(const Token& t) {
  if (t.kind == Tok::Quoted) return t.text.substr(1, t.text.size() - 2);
  return t.upper();
}

// One left-to-right walk over the input that builds a new token list and records parameters in the
// Rewritten it was given. It holds references to the tokens, options and result, so these must
// outlive it, and run() moves the output away, so an object serves for one run.
class PassA {
 public:
  PassA(const std::vector<Token>& in, std::string_view original, const RewriteOptions& options, Rewritten& out)
      : t_(in), original_(original), options_(options), out_(out) {
    // For each parenthesis the index of its partner, and -1 for other tokens or an unpaired one.
    // In f(a) the tokens are 0 to 3, so entry 1 is 3 and entry 3 is 1.
    match_.assign(t_.size(), -1);
    std::vector<size_t> stack;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].isOp("(")) stack.push_back(i);
      else if (t_[i].isOp(")") && !stack.empty()) {
        match_[stack.back()] = long(i);
        match_[i] = long(stack.back());
        stack.pop_back();
      }
    }
  }

  std::vector<Token> run() {
    o_.reserve(t_.size() + 8);
    // step() returns the index of the last token it consumed, not the one after it; the loop's own
    // increment then moves on.
    for (size_t i = 0; i < t_.size(); ++i) i = step(i);
    return std::move(o_);
  }

 private:
  size_t next(size_t i) const {
    for (++i; i < t_.size(); ++i)
      if (!t_[i].blank()) return i;
    // The size stands for "none". Calling next() on it gives the size again, so next(next(i))
    // needs just one bounds check at the end.
    return t_.size();
  }
  const Token* at(size_t i) const { return i < t_.size() ? &t_[i] : nullptr; }
  bool nextIs(size_t i, std::string_view o) const { auto* n = at(next(i)); return n && n->isOp(o); }
  // Looks back at the output rather than the input, so inserted words count: in DELETE KORVA_MAT.T
  // the added FROM is what marks the name as a table.
  const Token* prevOut() const {
    for (auto it = o_.rbegin(); it != o_.rend(); ++it)
      if (!it->blank()) return &*it;
    return nullptr;
  }
  bool afterDot() const { auto* p = prevOut(); return p && p->isOp("."); }

  // Gives each distinct name one number, in order of first appearance: :a, :B, :A become ?1, ?2,
  // ?1. params and spelled grow together, so the same index serves both, and spelled keeps the
  // first spelling.
  void bindParam(const std::string& spelled, bool quotedName) {
    std::string name = quotedName ? spelled : upperAscii(spelled);
    auto it = std::find(out_.params.begin(), out_.params.end(), name);
    size_t idx;
    if (it == out_.params.end()) {
      out_.params.push_back(name);
      out_.spelled.push_back(spelled);
      idx = out_.params.size();
    } else {
      // SQLite numbers parameters from 1, the vector from 0.
      idx = size_t(it - out_.params.begin()) + 1;
    }
    std::string marker = "?";
    marker += std::to_string(idx);
    o_.push_back(op(std::move(marker)));
  }

  // Oracle lets a routine without arguments be called without parentheses, while SQLite needs
  // them. An argument list already there is left in the input for the main walk to rewrite.
  void callRoutine(const std::string& full, size_t last) {
    o_.push_back(quoted(full));
    if (!nextIs(last, "(")) {
      o_.push_back(op("("));
      o_.push_back(op(")"));
    }
  }

  // Dotted name starting at a schema word: schema.object[.member][@link].
  size_t qualified(size_t i) {
    std::vector<std::string> parts{t_[i].upper()};
    size_t last = i;
    // last moves forward only when a dot is followed by a name. In KORVA_MAT.T.* the loop stops at
    // T, and the walk later copies the dot and the star behind the quoted table name.
    while (parts.size() < 3 && nextIs(last, ".")) {
      size_t n = next(next(last));
      if (n >= t_.size() || !(t_[n].is(Tok::Word) || t_[n].is(Tok::Quoted))) break;
      parts.push_back(unquote(t_[n]));
      last = n;
    }
    if (parts.size() == 1) {
      o_.push_back(t_[i]);
      return i;
    }
    const Routines& routines = Routines::global();
    std::string two = parts[0] + "." + parts[1];
    if (parts.size() == 3) {
      std::string full = two + "." + parts[2];
      // Tested before the registry and the column case, as a sequence reference has the same
      // three-part shape. KORVA_MAT.SEQ.NEXTVAL becomes zv_nextval('KORVA_MAT.SEQ'); a link
      // written in the text wins over the one in the options.
      if (parts[2] == "NEXTVAL" || parts[2] == "CURRVAL") {
        // seq.NEXTVAL@LINK draws from the sequence of the linked file.
        std::string link = options_.link;
        if (nextIs(last, "@")) {
          size_t l = next(next(last));
          if (l < t_.size() && t_[l].is(Tok::Word)) {
            link = t_[l].upper();
            last = l;
          }
        }
        o_.push_back(word(parts[2] == "NEXTVAL" ? "zv_nextval" : "zv_currval"));
        o_.push_back(op("("));
        o_.push_back({Tok::String, "'" + two + (link.empty() ? "" : "@" + link) + "'"});
        o_.push_back(op(")"));
        return last;
      }
      if (routines.find(full)) {
        callRoutine(full, last);
        return last;
      }
      if (nextIs(last, "(")) {
        // A package function the registry does not hold: keep it a call so that the error names it.
        o_.push_back(quoted(full));
        return last;
      }
      // Three parts that are neither sequence nor call are a column with its table:
      // KORVA_MAT.PEDIDO.ID becomes "KORVA_MAT.PEDIDO".ID.
      emitTable(two, last, /*column=*/parts[2]);
      return last;
    }
    // Right after INTO, TABLE, UPDATE or FROM the name is taken as a table even if a routine is
    // registered under it.
    if (routines.find(two) && !tableContext()) {
      callRoutine(two, last);
      return last;
    }
    if (parts[0] == "KORVA" && parts[1] == "DUAL") {
      o_.push_back(word("DUAL"));
      return last;
    }
    // The context test keeps the column list of INSERT INTO KORVA_MAT.T (A, B) from being read as
    // a call's arguments.
    if (nextIs(last, "(") && !tableContext()) {
      o_.push_back(quoted(two));
      return last;
    }
    return emitTable(two, last, {});
  }

  // a.b(...) or a.b.c(...) naming a registered routine of any schema.
  bool namesRoutine(size_t i) const {
    std::string name = t_[i].upper();
    size_t last = i;
    // Tries a.b first and then a.b.c, stopping at the first registered name.
    for (int parts = 1; parts < 3 && nextIs(last, "."); ++parts) {
      size_t n = next(next(last));
      if (n >= t_.size() || !t_[n].is(Tok::Word)) return false;
      name += '.';
      name += t_[n].upper();
      last = n;
      if (Routines::global().find(name)) return true;
    }
    return false;
  }

  bool tableContext() const {
    auto* p = prevOut();
    return p && (p->isWord("INTO") || p->isWord("TABLE") || p->isWord("UPDATE") || p->isWord("FROM"));
  }

  size_t emitTable(const std::string& name, size_t last, const std::string& column) {
    // name@LINK reads the table of the database file attached under that name.
    if (column.empty() && nextIs(last, "@")) {
      size_t l = next(next(last));
      if (l < t_.size() && t_[l].is(Tok::Word)) {
        o_.push_back(word(t_[l].upper()));
        o_.push_back(op("."));
        o_.push_back(quoted(name));
        // Returning the link's index consumes the "@" as well; left in the input, it would make
        // step() throw.
        return l;
      }
    }
    // The statement's own link applies to a table that names none. A column reference gets no such
    // prefix, since it refers to a table already named elsewhere in the statement.
    if (column.empty() && !options_.link.empty()) {
      o_.push_back(word(options_.link));
      o_.push_back(op("."));
    }
    o_.push_back(quoted(name));
    if (!column.empty()) {
      o_.push_back(op("."));
      o_.push_back(word(column));
    }
    return last;
  }

  size_t step(size_t i) {
    const Token& tk = t_[i];
    switch (tk.kind) {
      case Tok::String:
        // Oracle treats an empty string literal as NULL, which SQLite keeps apart.
        if (tk.text == "''") o_.push_back(word("NULL"));
        else o_.push_back(tk);
        return i;
      case Tok::Bind: {
        // A quoted bind loses its colon and both quotes: :"ab" has five characters, so substr(2,
        // 2) leaves ab.
        bool q = tk.text.size() > 1 && tk.text[1] == '"';
        bindParam(q ? tk.text.substr(2, tk.text.size() - 3) : tk.text.substr(1), q);
        return i;
      }
      case Tok::Op:
        // The factor goes in front of the slash and so joins the left operand: 7/2 becomes 7 * 1.0
        // / 2, evaluated left to right as 7.0 / 2.
        if (tk.text == "/") {
          // Oracle divides numbers as numbers: 7/2 is 3.5.
          o_.push_back(op("*"));
          o_.push_back({Tok::Space, " "});
          o_.push_back({Tok::Number, "1.0"});
          o_.push_back({Tok::Space, " "});
          o_.push_back(op("/"));
          return i;
        }
        // Links that follow a name the walk understands are consumed with that name, so an "@"
        // arriving here has no translation.
        if (tk.text == "@") unsupported("database link", original_);
        o_.push_back(tk);
        return i;
      case Tok::Word: return wordStep(i);
      default: o_.push_back(tk); return i;
    }
  }

  // The order of the tests matters: member after a dot, schema or routine name, block variable,
  // sequence, link, and then words with a meaning of their own. Moving one up can capture names
  // meant for an earlier one.
  size_t wordStep(size_t i) {
    const Token& tk = t_[i];
    std::string u = tk.upper();
    // A word behind a dot is a member of what precedes it, so the column in P.USER is not turned
    // into zv_user().
    if (afterDot()) {
      o_.push_back(tk);
      return i;
    }
    if (nextIs(i, ".") && (isKorvaSchema(u) || namesRoutine(i))) return qualified(i);
    // Covers variables with a dotted name: with R.TOTAL in the options, r.total becomes one
    // parameter and all three tokens are consumed. The list must be upper-case, as the comparison
    // is exact.
    if (nextIs(i, ".") && !options_.variables.empty()) {
      size_t n = next(next(i));
      if (n < t_.size() && t_[n].is(Tok::Word)) {
        std::string dotted = u + "." + t_[n].upper();
        for (auto& v : options_.variables)
          if (v == dotted) {
            bindParam(dotted, false);
            return n;
          }
      }
    }
    if (nextIs(i, ".")) {
      size_t n = next(next(i));
      if (n < t_.size() && (t_[n].isWord("NEXTVAL") || t_[n].isWord("CURRVAL"))) {
        o_.push_back(word(t_[n].isWord("NEXTVAL") ? "zv_nextval" : "zv_currval"));
        o_.push_back(op("("));
        o_.push_back({Tok::String, "'" + u + "'"});
        o_.push_back(op(")"));
        return n;
      }
      // A qualifier is copied before the pseudo-columns and variables are tried, so an alias
      // sharing a name with one of them stays an alias.
      o_.push_back(tk);
      return i;
    }
    if (nextIs(i, "@")) {
      size_t l = next(next(i));
      if (l < t_.size() && t_[l].is(Tok::Word)) {
        o_.push_back(word(t_[l].upper()));
        o_.push_back(op("."));
        o_.push_back(word(u));
        return l;
      }
    }
    // With a parenthesis behind it the word is a function name, and neither pseudo-columns nor
    // variables apply.
    bool call = nextIs(i, "(");
    if (!call) {
      static const std::pair<std::string_view, std::string_view> pseudo[] = {
          {"SYSDATE", "zv_sysdate()"}, {"SYSTIMESTAMP", "zv_sysdate()"}, {"USER", "zv_user()"},
          {"UID", "zv_uid()"}, {"SESSIONTIMEZONE", "zv_sessiontimezone()"}};
      for (auto& [k, v] : pseudo)
        if (u == k) {
          o_.push_back(word(std::string(v)));
          return i;
        }
      for (auto& v : options_.variables)
        if (u == v) {
          bindParam(u, false);
          return i;
        }
    }
    if (u == "MINUS") {
      o_.push_back(word("EXCEPT"));
      return i;
    }
    if (u == "TABLE" && call) {
      // TABLE(pkg.fn(args)) in FROM: the table function itself, as SQLite spells it.
      size_t open = next(i);
      size_t close = size_t(match_[open]);
      // Must come before close is used: -1 cast to size_t is a huge index. unsupported() does not
      // return.
      if (match_[open] < 0) unsupported("TABLE(", original_);
      // Rewrites the inside through the same step() and drops the outer pair, so
      // TABLE(KORVA.P.F(1)) comes out as "KORVA.P.F"(1).
      for (size_t k = open + 1; k < close; ++k) k = step(k);
      return close;
    }
    o_.push_back(tk);
    // Oracle allows DELETE without FROM; SQLite requires it.
    if (u == "DELETE") {
      size_t n = next(i);
      if (n < t_.size() && !t_[n].isWord("FROM")) {
        o_.push_back({Tok::Space, " "});
        o_.push_back(word("FROM"));
      }
    }
    return i;
  }

  const std::vector<Token>& t_;
  std::string_view original_;
  const RewriteOptions& options_;
  Rewritten& out_;
  std::vector<long> match_;
  std::vector<Token> o_;
};

Kind kindOf(const std::vector<Token>& t) {
  for (auto& tk : t) {
    if (tk.blank()) continue;
    // A statement may open with a parenthesised query, as in (SELECT ...) UNION SELECT ....
    if (tk.isOp("(")) return Kind::Query;
    std::string u = tk.upper();
    if (u == "SELECT" || u == "WITH") return Kind::Query;
    if (u == "INSERT" || u == "UPDATE" || u == "DELETE" || u == "MERGE") return Kind::Dml;
    if (u == "BEGIN" || u == "DECLARE") return Kind::Block;
    if (u == "LOCK") return Kind::LockTable;
    if (u == "COMMIT") return Kind::Commit;
    if (u == "ROLLBACK") return Kind::Rollback;
    if (u == "ALTER") {
      // ALTER TABLE changes the schema; ALTER SESSION and the others set what the stand-in has no use for.
      for (auto* n = &tk + 1; n != t.data() + t.size(); ++n)
        if (!n->blank()) return n->isWord("TABLE") ? Kind::Ddl : Kind::Ignored;
      return Kind::Ignored;
    }
    if (u == "SET") return Kind::Ignored;
    if (u == "CREATE" || u == "DROP") return Kind::Ddl;
    // The first significant token decides; an unknown one, like an empty text, falls through to
    // Dml.
    break;
  }
  return Kind::Dml;
}

// LOCK TABLE a, b IN EXCLUSIVE MODE: SQLite locks the whole file for writing, which a write that
// changes nothing obtains; the lock then lasts until the transaction ends, as Oracle's does.
// The tables are also named for the table locks between sessions (db/Locks.h).
std::string lockText(const std::vector<Token>& t, std::string_view original, Rewritten& r) {
  // Works on PassA's output, where KORVA_MAT.A is already one quoted token. names keeps the token
  // text for use in SQL, r.lockTables the plain name.
  std::vector<std::string> names;
  bool seenTable = false, tables = true;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].blank()) continue;
    if (t[i].isWord("NOWAIT")) r.lockNowait = true;
    if (t[i].isWord("TABLE")) { seenTable = true; continue; }
    if (!seenTable || t[i].isWord("LOCK")) continue;
    // IN or NOWAIT ends the table list, but the loop runs on because NOWAIT may stand after the
    // mode.
    if (t[i].isWord("IN") || t[i].isWord("NOWAIT")) tables = false;
    if (!tables) continue;
    if (t[i].is(Tok::Quoted)) {
      names.push_back(t[i].text);
      r.lockTables.push_back(unquote(t[i]));
    } else if (t[i].is(Tok::Word)) {
      names.push_back(t[i].text);
      r.lockTables.push_back(t[i].upper());
    }
  }
  if (names.empty()) unsupported("LOCK TABLE without a table", original);
  // One table is enough for the statement, as the write lock covers the whole file.
  return "UPDATE " + names.front() + " SET rowid = rowid WHERE 0";
}

// SELECT ... FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED]: the engine has no row locks;
// the clause goes, and the statement is marked so that the session holds the database's write lock
// while it reads (the rows it read cannot change under it before its transaction ends).
void takeForUpdate(std::vector<Token>& t, Rewritten& r) {
  int depth = 0;
  auto next = [&](size_t i) {
    for (++i; i < t.size() && t[i].blank(); ++i) {
    }
    return i;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].isOp("(")) ++depth;
    else if (t[i].isOp(")")) --depth;
    // A FOR inside parentheses does not count, so the clause is sought at the statement's own
    // level.
    if (depth != 0 || !t[i].isWord("FOR")) continue;
    const size_t u = next(i);
    if (u >= t.size() || !t[u].isWord("UPDATE")) continue;
    r.forUpdate = true;
    for (size_t j = i; j < t.size(); ++j) {
      if (t[j].isWord("NOWAIT")) r.lockNowait = true;
      if (t[j].kind == Tok::Comment) continue;
      // Tokens are emptied in place instead of erased, up to the end of the text; comments stay.
      t[j].text.clear();
      t[j].kind = Tok::Space;
    }
    return;
  }
}

}  // namespace

bool isKorvaSchema(std::string_view u) {
  // Expects an upper-case name. The prefix test turns most other names away before the list is
  // searched; KORVA_XYZ passes it and still yields false.
  if (u.size() < 5 || u.substr(0, 5) != "KORVA") return false;
  return std::find(std::begin(kSchemas), std::end(kSchemas), u) != std::end(kSchemas);
}

[[noreturn]] void unsupported(std::string_view construct, std::string_view original) {
  throw Error(3001, Error::format(3001, "unimplemented feature: " + std::string(construct) + " in \"" +
                                            std::string(original) + "\""),
              {}, std::string(original));
}

Rewritten rewriteUncached(std::string_view text, const RewriteOptions& options) {
  Rewritten r;
  r.original = std::string(text);
  std::vector<Token> tokens = tokenize(text);
  checkNesting(tokens, text);
  r.kind = kindOf(tokens);
  if (r.kind != Kind::Block) checkParentheses(tokens, text);
  // A block keeps its Oracle text and takes its parameters from the parser; none of the token
  // passes below run on it.
  if (r.kind == Kind::Block) {
    r.text = r.original;
    r.block = parseBlock(text);
    r.params = r.block->params;
    r.spelled = r.block->spelled;
    return r;
  }
  for (auto& tk : tokens) {
    // Collected before PassA, which adds quoted names of its own that the user did not write.
    if (tk.is(Tok::Quoted)) r.quotedNames.push_back(tk.text.substr(1, tk.text.size() - 2));
    if (tk.isWord("CONNECT") || tk.isWord("PRIOR")) unsupported(tk.upper(), text);
  }
  // A trailing ';' is not part of an SQL statement.
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (it->blank()) continue;
    if (it->isOp(";")) it->text.clear(), it->kind = Tok::Space;
    break;
  }
  // Done before PassA, so that the words of the clause are not taken for tables, variables or
  // columns.
  if (r.kind == Kind::Query) takeForUpdate(tokens, r);
  std::vector<Token> out = PassA(tokens, text, options, r).run();
  if (r.kind == Kind::LockTable) {
    r.text = lockText(out, text, r);
    return r;
  }
  // Needs the quoted full names made by PassA, and may insert tokens into the list.
  aliasBareTables(out);
  if (r.kind == Kind::Dml) rewriteDml(out);
  rewriteSelects(out, text);
  rewriteConcat(out, text);
  markDateColumns(out, &r.dateBinds);
  convertNumericComparisons(out);
  r.text = join(out);
  return r;
}

namespace {
// Being transparent, together with std::equal_to<>, lets the map be searched with a string_view
// without building a std::string.
struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// generation is the registry state under which the held entries were made; both it and the map are
// guarded by the mutex.
struct RewriteCache {
  std::shared_mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const Rewritten>, Hash, std::equal_to<>> map;
  std::uint64_t generation = 0;
};
RewriteCache& rewriteCache() {
  static RewriteCache cache;
  return cache;
}
}  // namespace

std::size_t cachedRewrites() {
  RewriteCache& cache = rewriteCache();
  std::shared_lock lock(cache.mutex);
  return cache.map.size();
}

std::shared_ptr<const Rewritten> rewrite(std::string_view text, const RewriteOptions& options) {
  RewriteCache& cache = rewriteCache();
  // Without options the text itself is the key and a lookup copies nothing. Otherwise the options
  // are appended behind separators, so the variables AB and the pair A, B give different keys.
  std::string key;
  const std::string* k = nullptr;
  if (!options.variables.empty() || !options.link.empty()) {
    key.reserve(text.size() + 32);
    key.append(text);
    for (auto& v : options.variables) key.append("\x01").append(v);
    if (!options.link.empty()) key.append("\x02").append(options.link);
    k = &key;
  }
  // Read before rewriting: if the registry changes meanwhile, the result is filed under the old
  // generation and the next call discards it.
  std::uint64_t gen = Routines::global().generation();
  {
    std::shared_lock lock(cache.mutex);
    if (cache.generation == gen) {
      auto it = cache.map.find(k ? std::string_view(*k) : text);
      if (it != cache.map.end()) return it->second;
    }
  }
  // Runs without the lock, so two threads may rewrite the same text at once; emplace keeps the
  // first entry and the other thread returns its own equal result.
  Rewritten made = rewriteUncached(text, options);
  made.paramsApartInCase = true;
  // Exact duplicates are already merged, so a match here means a quoted name against another
  // spelling: :"id" and :ID give id and ID, and the flag turns false.
  for (std::size_t i = 0; i < made.params.size() && made.paramsApartInCase; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (equalsNoCase(made.params[i], made.params[j])) {
        made.paramsApartInCase = false;
        break;
      }
  auto r = std::make_shared<const Rewritten>(std::move(made));
  std::unique_lock lock(cache.mutex);
  if (cache.generation != gen) {
    cache.map.clear();
    cache.generation = gen;
  }
  // Callers hold their texts through shared pointers, so starting afresh never pulls one away.
  if (cache.map.size() >= kRewriteCacheTexts) cache.map.clear();
  cache.map.emplace(k ? *k : std::string(text), r);
  return r;
}

}  // namespace db::sql
