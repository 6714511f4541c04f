// Clause-level steps of the rewrite, per SELECT: Oracle's (+) outer joins and ROWNUM.
#include <algorithm>
#include <map>

#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

using Tokens = std::vector<Token>;

// The clause positions of one SELECT, as token indexes of the clause keywords. They hold only for
// the token list they were computed from; any rewrite makes them stale.
struct Scope {
  size_t select = 0, end = 0;
  int depth = 0;
  size_t from = npos, where = npos, group = npos, having = npos, order = npos;
  // The largest size_t, so an absent clause never wins the std::min in whereEnd and fromEnd, and
  // end is the fallback.
  static constexpr size_t npos = size_t(-1);
  size_t whereEnd() const { return std::min({group, having, order, end}); }
  size_t fromEnd() const { return std::min({where, group, having, order, end}); }
};

// Both parentheses of a pair get the level outside them, and only what lies between is one deeper:
// F ( X ) gives 0 0 1 0. The mark (+) is a single token and leaves the level alone.
std::vector<int> depths(const Tokens& t) {
  std::vector<int> d(t.size());
  int level = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].isOp(")")) --level;
    d[i] = level;
    if (t[i].isOp("(")) ++level;
  }
  return d;
}

bool setOp(const Token& t) {
  return t.isWord("UNION") || t.isWord("EXCEPT") || t.isWord("INTERSECT") || t.isWord("MINUS");
}

// Scopes come out in the order of their SELECT keywords, so a subquery follows the SELECT that
// encloses it. rewriteSelects relies on this when it walks the list backwards.
std::vector<Scope> scopes(const Tokens& t, const std::vector<int>& d) {
  std::vector<Scope> out;
  for (size_t s = 0; s < t.size(); ++s) {
    if (!t[s].isWord("SELECT")) continue;
    Scope sc;
    sc.select = s;
    sc.depth = d[s];
    sc.end = t.size();
    for (size_t j = s + 1; j < t.size(); ++j) {
      // A closing parenthesis carries the outer level, so for a SELECT at depth 1 the one that
      // ends its subquery has depth 0. This test has to precede the depth filter below, which
      // would skip it.
      if (t[j].isOp(")") && d[j] < sc.depth) { sc.end = j; break; }
      if (d[j] != sc.depth) continue;
      if (t[j].isOp(";") || setOp(t[j])) { sc.end = j; break; }
      if (t[j].isWord("SELECT")) { sc.end = j; break; }  // a second SELECT at one level ends this one
      if (t[j].isWord("FROM") && sc.from == Scope::npos) sc.from = j;
      else if (t[j].isWord("WHERE") && sc.where == Scope::npos) sc.where = j;
      else if (t[j].isWord("GROUP") && sc.group == Scope::npos) sc.group = j;
      else if (t[j].isWord("HAVING") && sc.having == Scope::npos) sc.having = j;
      else if (t[j].isWord("ORDER") && sc.order == Scope::npos) sc.order = j;
    }
    out.push_back(sc);
  }
  return out;
}

// Bounded variant of the shared nextSig: returns end when only blanks remain, so a search cannot
// run out of its clause.
size_t nextSig(const Tokens& t, size_t i, size_t end) {
  for (++i; i < end; ++i)
    if (!t[i].blank()) return i;
  return end;
}
// Looks at positions from begin up to but not including i; size_t(-1) means there is none.
size_t prevSig(const Tokens& t, size_t i, size_t begin) {
  while (i > begin) {
    --i;
    if (!t[i].blank()) return i;
  }
  return size_t(-1);
}

struct Range {
  size_t b, e;
};

// Conjuncts of a WHERE body at one level; false when the body has a top-level OR.
bool conjuncts(const Tokens& t, const std::vector<int>& d, int depth, size_t b, size_t e, std::vector<Range>& out) {
  // The AND that belongs to a BETWEEN does not split: A BETWEEN 1 AND 5 AND B = 2 gives two
  // ranges, A BETWEEN 1 AND 5 and B = 2. Words inside parentheses lie deeper and are passed over.
  // On false, out may already hold some ranges and must not be used.
  size_t start = b;
  bool between = false;
  for (size_t i = b; i < e; ++i) {
    if (d[i] != depth) continue;
    if (t[i].isWord("OR")) return false;
    if (t[i].isWord("BETWEEN")) between = true;
    else if (t[i].isWord("AND")) {
      if (between) { between = false; continue; }
      out.push_back({start, i});
      start = i + 1;
    }
  }
  out.push_back({start, e});
  return true;
}

void append(Tokens& out, const Tokens& t, size_t b, size_t e, bool dropJoinMarks = false) {
  for (size_t i = b; i < e; ++i) {
    if (dropJoinMarks && t[i].isOp("(+)")) continue;
    out.push_back(t[i]);
  }
}
void space(Tokens& out) { out.push_back({Tok::Space, " "}); }
void word(Tokens& out, const char* w) {
  space(out);
  out.push_back({Tok::Word, w});
  space(out);
}

// Quoted names must match exactly, plain words regardless of case. A quoted and a plain name are
// never taken as equal.
bool sameName(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  return a.kind == Tok::Quoted ? a.text == b.text : a.upper() == b.upper();
}

// One entry of the FROM list. An optional one carries a (+) in some condition and is written as a
// LEFT JOIN.
struct Item {
  Range r;
  Token alias;
  bool optional = false;
  std::vector<size_t> conds;  // conjunct indexes for its ON clause
  std::vector<size_t> deps;   // items it joins to
};

// Rewrites one SELECT and returns true, or returns false with t unchanged when its WHERE has no
// (+) at its own level. Forms it cannot express end in unsupported(). After true, the scopes and
// depths passed in no longer fit t.
bool outerJoin(Tokens& t, const Scope& sc, const std::vector<int>& d, std::string_view original) {
  if (sc.where == Scope::npos || sc.from == Scope::npos) return false;
  size_t we = sc.whereEnd();
  bool any = false;
  for (size_t i = sc.where; i < we; ++i)
    if (t[i].isOp("(+)") && d[i] == sc.depth) any = true;
  if (!any) return false;
  std::vector<Range> conj;
  if (!conjuncts(t, d, sc.depth, sc.where + 1, we, conj)) unsupported("(+) beside OR", original);
  // FROM items.
  std::vector<Item> items;
  size_t fe = sc.fromEnd(), start = sc.from + 1;
  // The loop runs one step past the list, to fe, so that the last item is closed like those that
  // end at a comma; t[i] is not read on that step.
  for (size_t i = sc.from + 1; i <= fe; ++i) {
    if (i < fe && t[i].isWord("JOIN") && d[i] == sc.depth) unsupported("(+) beside JOIN", original);
    if (i == fe || (t[i].isOp(",") && d[i] == sc.depth)) {
      Item it{{start, i}, {}, false, {}, {}};
      size_t last = prevSig(t, i, start);
      size_t first = nextSig(t, start - 1, i);
      if (last == size_t(-1)) unsupported("empty FROM item", original);
      // The last significant token is the name the conditions use: e for EMP e, and EMP for a
      // plain EMP.
      it.alias = t[last];
      (void)first;
      items.push_back(it);
      start = i + 1;
    }
  }
  auto itemOf = [&](const Token& alias) -> long {
    for (size_t k = 0; k < items.size(); ++k)
      if (sameName(items[k].alias, alias)) return long(k);
    return -1;
  };
  std::vector<bool> used(conj.size(), false);
  for (size_t c = 0; c < conj.size(); ++c) {
    long opt = -1;
    std::vector<long> refs;
    for (size_t i = conj[c].b; i < conj[c].e; ++i) {
      // A name followed by a dot is a possible table qualifier. Those that match a FROM item
      // become references, from which the join order is worked out.
      if ((t[i].is(Tok::Word) || t[i].is(Tok::Quoted)) && nextSig(t, i, conj[c].e) < conj[c].e &&
          t[nextSig(t, i, conj[c].e)].isOp(".")) {
        long k = itemOf(t[i]);
        if (k >= 0) refs.push_back(k);
      }
      if (!t[i].isOp("(+)")) continue;
      // Steps back from the mark over column, dot and qualifier, as in d.ID(+). A size_t(-1) from
      // one step is passed on through the next, so the single check below covers a lack at each of
      // them.
      size_t col = prevSig(t, i, conj[c].b);
      size_t dot = col == size_t(-1) ? col : prevSig(t, col, conj[c].b);
      size_t al = dot == size_t(-1) ? dot : prevSig(t, dot, conj[c].b);
      if (al == size_t(-1) || !t[dot].isOp(".")) unsupported("(+) on a column without its table", original);
      long k = itemOf(t[al]);
      if (k < 0) unsupported("(+) on an unknown table alias", original);
      if (opt >= 0 && opt != k) unsupported("(+) on two tables in one condition", original);
      opt = k;
    }
    // Conditions without a mark stay in the WHERE. Those with one move to the ON clause of the
    // optional table, including a test against a constant such as d.KIND(+) = 1, which adds no
    // dependency.
    if (opt < 0) continue;
    used[c] = true;
    items[size_t(opt)].optional = true;
    items[size_t(opt)].conds.push_back(c);
    for (long r : refs)
      if (r != opt) items[size_t(opt)].deps.push_back(size_t(r));
  }
  Tokens out;
  append(out, t, 0, sc.from + 1);
  bool first = true;
  std::vector<bool> placed(items.size(), false);
  // Tables without a mark come first, in their order and with commas, so that the joins after them
  // can refer to them.
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k].optional) continue;
    if (!first) out.push_back({Tok::Op, ","});
    append(out, t, items[k].r.b, items[k].r.e);
    placed[k] = true;
    first = false;
  }
  if (first) unsupported("(+) on every table", original);
  // Each pass adds the optional tables whose partners are already written. With a.ID = b.ID(+) AND
  // b.K = c.K(+) and c listed before b, the first pass places b and the second c. A pass that
  // places nothing ends the loop; what is left then waits on itself in a circle.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t k = 0; k < items.size(); ++k) {
      if (placed[k]) continue;
      bool ready = std::all_of(items[k].deps.begin(), items[k].deps.end(), [&](size_t x) { return placed[x]; });
      if (!ready) continue;
      word(out, "LEFT JOIN");
      append(out, t, items[k].r.b, items[k].r.e);
      word(out, "ON");
      for (size_t n = 0; n < items[k].conds.size(); ++n) {
        if (n) word(out, "AND");
        const Range& r = conj[items[k].conds[n]];
        out.push_back({Tok::Op, "("});
        append(out, t, r.b, r.e, true);
        out.push_back({Tok::Op, ")"});
      }
      placed[k] = progress = true;
    }
  }
  if (std::find(placed.begin(), placed.end(), false) != placed.end()) unsupported("circular (+) joins", original);
  bool anyWhere = false;
  for (size_t c = 0; c < conj.size(); ++c) {
    if (used[c]) continue;
    word(out, anyWhere ? "AND" : "WHERE");
    append(out, t, conj[c].b, conj[c].e);
    anyWhere = true;
  }
  space(out);
  append(out, t, we, t.size());
  t = std::move(out);
  return true;
}

bool isLimitValue(const Token& t) { return t.is(Tok::Number) || (t.is(Tok::Op) && t.text.size() > 1 && t.text[0] == '?'); }

// A name for the limited rows of one SELECT, distinct from those already written into the text.
std::string rownumTable(const Tokens& t) {
  int n = 1;
  for (auto& tk : t)
    if (tk.is(Tok::Word) && tk.text.rfind("WITH zv_rownum", 0) == 0) ++n;
  return "zv_rownum" + std::to_string(n);
}

// Turns the first condition of the form ROWNUM against a number or bind into a LIMIT and returns
// true. With an OR at the top level, or no such condition, t stays as it is and the result is
// false.
bool rownumLimit(Tokens& t, const Scope& sc, const std::vector<int>& d) {
  if (sc.where == Scope::npos) return false;
  size_t we = sc.whereEnd();
  std::vector<Range> conj;
  if (!conjuncts(t, d, sc.depth, sc.where + 1, we, conj)) return false;
  for (size_t c = 0; c < conj.size(); ++c) {
    std::vector<size_t> sig;
    for (size_t i = conj[c].b; i < conj[c].e; ++i)
      if (!t[i].blank()) sig.push_back(i);
    if (sig.size() != 3) continue;
    const Token *a = &t[sig[0]], *op = &t[sig[1]], *b = &t[sig[2]];
    std::string o = op->text;
    // Brings the value to the right and turns the operator round: 10 >= ROWNUM is handled as
    // ROWNUM <= 10.
    if (b->isWord("ROWNUM")) {
      std::swap(a, b);
      if (o == ">") o = "<";
      else if (o == ">=") o = "<=";
      else if (o != "=") continue;
    }
    if (!a->isWord("ROWNUM") || !isLimitValue(*b) || !(o == "=" || o == "<" || o == "<=")) continue;
    Tokens limit;
    limit.push_back({Tok::Word, "LIMIT"});
    space(limit);
    // ROWNUM <= 5 gives a limit of 5 and ROWNUM < 5 gives 5 - 1 = 4. ROWNUM = 1 gives one row;
    // equality with another number gives none, because in Oracle no row can be second before one
    // has been first.
    if (o == "<=") limit.push_back({Tok::Word, "CAST(" + b->text + " AS INTEGER)"});
    else if (o == "<") limit.push_back({Tok::Word, "CAST(" + b->text + " AS INTEGER) - 1"});
    else limit.push_back({Tok::Word, "(CASE WHEN " + b->text + " = 1 THEN 1 ELSE 0 END)"});
    // WHERE without the ROWNUM condition.
    Tokens body;
    bool anyWhere = false;
    for (size_t k = 0; k < conj.size(); ++k) {
      if (k == c) continue;
      word(body, anyWhere ? "AND" : "WHERE");
      append(body, t, conj[k].b, conj[k].e);
      anyWhere = true;
    }
    space(body);
    Tokens out;
    append(out, t, 0, sc.select);
    if (sc.order != Scope::npos) {
      // Oracle numbers the rows before it sorts them: limit first, then order what is left. A plain
      // subquery would be flattened by SQLite into sort-then-limit; a materialized one keeps the
      // rows first read.
      std::string cte = rownumTable(t);
      out.push_back({Tok::Word, "SELECT * FROM"});
      space(out);
      out.push_back({Tok::Op, "("});
      out.push_back({Tok::Word, "WITH " + cte + " AS MATERIALIZED"});
      space(out);
      out.push_back({Tok::Op, "("});
      append(out, t, sc.select, sc.where);
      append(out, body, 0, body.size());
      append(out, t, we, sc.order);
      space(out);
      append(out, limit, 0, limit.size());
      out.push_back({Tok::Op, ")"});
      space(out);
      out.push_back({Tok::Word, "SELECT * FROM " + cte});
      out.push_back({Tok::Op, ")"});
      space(out);
      // These tokens land outside the parentheses, where the original table aliases are no longer
      // visible. Setting i to the dot drops both the qualifier and the dot.
      for (size_t i = sc.order; i < sc.end; ++i) {
        // ORDER BY x.col reads the wrapped select's column col.
        if ((t[i].is(Tok::Word) || t[i].is(Tok::Quoted)) && d[i] == sc.depth) {
          size_t n = nextSig(t, i, sc.end);
          if (n < sc.end && t[n].isOp(".")) {
            i = n;
            continue;
          }
        }
        out.push_back(t[i]);
      }
    } else {
      // Without ORDER BY the LIMIT goes to the end of this SELECT, ahead of the closing
      // parenthesis or whatever else ended the scope.
      append(out, t, sc.select, sc.where);
      append(out, body, 0, body.size());
      append(out, t, we, sc.end);
      space(out);
      append(out, limit, 0, limit.size());
      space(out);
    }
    append(out, t, sc.end, t.size());
    t = std::move(out);
    return true;
  }
  return false;
}

}  // namespace

void rewriteSelects(Tokens& t, std::string_view original) {
  bool hasJoin = false, hasRownum = false;
  for (auto& tk : t) {
    hasJoin |= tk.isOp("(+)");
    hasRownum |= tk.isWord("ROWNUM");
  }
  if (!hasJoin && !hasRownum) return;
  // Each round changes at most one SELECT and then computes depths and scopes anew, since the
  // change has moved the tokens. Walking backwards handles subqueries before the SELECT around
  // them. In one scope outer joins go first, and its ROWNUM limit is taken in a later round. The
  // guard caps the number of rounds.
  for (int guard = 0; guard < 64; ++guard) {
    auto d = depths(t);
    auto sc = scopes(t, d);
    bool changed = false;
    for (auto it = sc.rbegin(); it != sc.rend() && !changed; ++it)
      changed = outerJoin(t, *it, d, original) || rownumLimit(t, *it, d);
    if (!changed) break;
  }
  for (auto& tk : t)
    if (tk.isOp("(+)")) unsupported("(+) in this position", original);
  if (!hasRownum) return;
  // ROWNUM as a value: the row's number.
  auto d = depths(t);
  auto sc = scopes(t, d);
  Tokens out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].isWord("ROWNUM")) {
      out.push_back(t[i]);
      continue;
    }
    // Of the scopes that contain this position, the one whose SELECT starts last is the innermost.
    const Scope* in = nullptr;
    for (auto& s : sc)
      if (s.select < i && i < s.end && (!in || s.select > in->select)) in = &s;
    // A ROWNUM still in the WHERE here was not turned into a LIMIT, for example ROWNUM > 5, and is
    // refused rather than replaced by a window function.
    if (in && in->where != Scope::npos && i > in->where && i < in->whereEnd())
      unsupported("ROWNUM in this condition", original);
    out.push_back({Tok::Word, "ROW_NUMBER() OVER ("});
    // The window takes a copy of the ORDER BY of its SELECT: SELECT ROWNUM, NAME FROM T ORDER BY
    // NAME numbers with ROW_NUMBER() OVER (ORDER BY NAME).
    if (in && in->order != Scope::npos) append(out, t, in->order, in->end);
    out.push_back({Tok::Op, ")"});
  }
  t = std::move(out);
}

}  // namespace db::sql
