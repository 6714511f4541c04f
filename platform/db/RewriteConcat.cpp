// a || b || c -> zv_concat(a, b, c). Operands are found on a tree of parenthesised groups. As in Oracle,
// * and / bind tighter than ||, while || + - share one level, left to right: 1 + 2 || 'A' is '3A' and
// 'A' || 1 + 2 is ('A' || 1) + 2, the concatenation then read as a number (ORA-01722 when it is none).
#include <set>

#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

// One token, or a parenthesised group whose tok is the opening parenthesis and close the closing
// one. Blanks are nodes too, so flatten gives back the spacing of the statement.
struct Node {
  Token tok;
  std::vector<Node> kids;  // for a group: everything between the parentheses
  Token close;
  bool group = false;
};

// Each call reads one level and shares i with its caller. An inner level stops at its ")" without
// consuming it, and the caller then stores it as the group's close. So f(a, b) becomes the leaf f
// followed by a group holding the rest. At the outermost level a stray ")" stays an ordinary leaf.
std::vector<Node> build(const std::vector<Token>& t, size_t& i, bool inner) {
  std::vector<Node> out;
  while (i < t.size()) {
    if (t[i].isOp("(")) {
      Node g{t[i], {}, {}, true};
      ++i;
      g.kids = build(t, i, true);
      if (i < t.size()) g.close = t[i++];
      out.push_back(std::move(g));
    } else if (inner && t[i].isOp(")")) {
      return out;
    } else {
      out.push_back(Node{t[i++], {}, {}, false});
    }
  }
  return out;
}

void flatten(const std::vector<Node>& nodes, std::vector<Token>& out) {
  for (auto& n : nodes) {
    out.push_back(n.tok);
    if (n.group) {
      flatten(n.kids, out);
      out.push_back(n.close);
    }
  }
}

bool keyword(const Token& t) {
  static const std::set<std::string> k = {
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "END", "AS", "ON", "IN", "IS",
      "LIKE", "BETWEEN", "ORDER", "GROUP", "BY", "HAVING", "UNION", "EXCEPT", "INTERSECT", "RETURN", "INTO",
      "VALUES", "SET", "CASE", "DISTINCT", "ALL", "ESCAPE", "ASC", "DESC", "NULLS", "LIMIT", "JOIN", "LEFT",
      "USING", "OVER", "PARTITION", "UPDATE", "DELETE", "INSERT", "EXISTS", "WITH"};
  return t.is(Tok::Word) && k.count(t.upper());
}

// Tells whether a node can be an operand or the edge of one. END counts although it is a keyword,
// because a walk to the left meets a CASE expression at its END. A bind is an operator token such
// as ?1.
bool atom(const Node& n) {
  if (n.group) return true;
  switch (n.tok.kind) {
    case Tok::Word: return !keyword(n.tok) || n.tok.isWord("END");
    case Tok::Quoted:
    case Tok::String:
    case Tok::Number: return true;
    case Tok::Op: return n.tok.text.size() > 1 && n.tok.text[0] == '?';
    default: return false;
  }
}
bool arith(const Node& n) {
  return !n.group && (n.tok.isOp("*") || n.tok.isOp("/") || n.tok.isOp("+") || n.tok.isOp("-"));
}
bool multiplicative(const Node& n) { return !n.group && (n.tok.isOp("*") || n.tok.isOp("/")); }
bool additive(const Node& n) { return !n.group && (n.tok.isOp("+") || n.tok.isOp("-")); }
bool isConcat(const Node& n) { return !n.group && n.tok.isOp("||"); }

// Gives -1 when nothing but blanks lies before i, as nextSig gives v.size() at the other end; the
// loops of the callers stop on these values.
long prevSig(const std::vector<Node>& v, long i) {
  for (--i; i >= 0; --i)
    if (v[size_t(i)].group || !v[size_t(i)].tok.blank()) return i;
  return -1;
}
long nextSig(const std::vector<Node>& v, long i) {
  for (++i; i < long(v.size()); ++i)
    if (v[size_t(i)].group || !v[size_t(i)].tok.blank()) return i;
  return long(v.size());
}

// Start of the operand that ends just before position `op`.
long leftStart(const std::vector<Node>& v, long op, long floor) {
  // The walk alternates between atoms and operators, and start moves only on an atom. All four
  // arithmetic signs are crossed, since a sum on the left is complete before the || applies: for 1
  // + 2 || 'A' the walk sees 2, +, 1 and returns the position of 1. A result equal to op means no
  // operand was found. Nodes at floor or below are not visited.
  long start = op;
  bool expectAtom = true;
  for (long i = prevSig(v, op); i > floor; i = prevSig(v, i)) {
    const Node& n = v[size_t(i)];
    if (expectAtom) {
      if (!atom(n)) break;
      start = i;
      expectAtom = false;
      if (!n.group && n.tok.isWord("END")) {
        // The END just met counts as one. Nested CASE ... END pairs raise and lower the count, so
        // the walk does not stop at an inner CASE.
        int depth = 1;
        for (long j = prevSig(v, i); j > floor; j = prevSig(v, j)) {
          if (!v[size_t(j)].group && v[size_t(j)].tok.isWord("END")) ++depth;
          if (!v[size_t(j)].group && v[size_t(j)].tok.isWord("CASE") && --depth == 0) { start = i = j; break; }
        }
      } else if (n.group) {
        // A name before the group makes it a call, so the operand starts at the name. After a
        // keyword, as in IN (...), the group is taken alone.
        long p = prevSig(v, i);
        if (p > floor && !v[size_t(p)].group &&
            (v[size_t(p)].tok.is(Tok::Word) || v[size_t(p)].tok.is(Tok::Quoted)) && !keyword(v[size_t(p)].tok))
          start = i = p;
      }
    } else {
      if (n.group || !(n.tok.isOp(".") || arith(n))) break;
      expectAtom = true;
    }
  }
  return start;
}

// One past the end of the operand that starts after position `op`.
long rightEnd(const std::vector<Node>& v, long op) {
  // Unlike leftStart, this crosses only * and /: in 'A' || 2 * 3 + 1 the operand is 2 * 3, and the
  // + is left for transform to handle.
  long end = op + 1;
  bool expectAtom = true;
  for (long i = nextSig(v, op); i < long(v.size()); i = nextSig(v, i)) {
    const Node& n = v[size_t(i)];
    if (expectAtom) {
      if (!n.group && n.tok.isWord("CASE")) {
        int depth = 0;
        long j = i;
        for (; j < long(v.size()); j = nextSig(v, j)) {
          if (v[size_t(j)].group) continue;
          if (v[size_t(j)].tok.isWord("CASE")) ++depth;
          if (v[size_t(j)].tok.isWord("END") && --depth == 0) break;
        }
        // A CASE left open takes the rest of the text, which the engine then refuses as it stands.
        if (j >= long(v.size())) return long(v.size());
        i = j;
      } else if (!atom(n) && !(n.tok.isOp("-") || n.tok.isOp("+"))) {
        break;
      } else if (!atom(n)) {
        continue;  // unary sign
      }
      end = i + 1;
      expectAtom = false;
      long nx = nextSig(v, i);
      if (!n.group && nx < long(v.size()) && v[size_t(nx)].group) {  // function call
        end = nx + 1;
        i = nx;
      }
    } else {
      if (n.group || !(n.tok.isOp(".") || multiplicative(n))) break;
      expectAtom = true;
    }
  }
  return end;
}

void transform(std::vector<Node>& v, std::string_view original) {
  // Inner groups are finished first, because they are copied into the calls of this level and not
  // visited again afterwards.
  for (auto& n : v)
    if (n.group) transform(n.kids, original);
  long floor = -1;
  for (long i = 0; i < long(v.size()); ++i) {
    if (!isConcat(v[size_t(i)])) continue;
    long start = leftStart(v, i, floor);
    if (start == i) unsupported("|| without a left operand", original);
    Node call{{Tok::Word, "zv_concat"}, {}, {Tok::Op, ")"}, false};
    Node args{{Tok::Op, "("}, {}, {Tok::Op, ")"}, true};
    for (long k = start; k < i; ++k) args.kids.push_back(v[size_t(k)]);
    long op = i;
    long end = op;
    // A whole chain goes into one call: each || found right after an operand adds a comma and the
    // next operand, so a || b || c gives three arguments rather than nested calls.
    while (true) {
      end = rightEnd(v, op);
      args.kids.push_back(Node{{Tok::Op, ","}, {}, {}, false});
      for (long k = op + 1; k < end; ++k) args.kids.push_back(v[size_t(k)]);
      long nx = nextSig(v, end - 1);
      if (nx < long(v.size()) && isConcat(v[size_t(nx)])) op = nx;
      else break;
    }
    std::vector<Node> repl{call, args};
    repl[0].close = {};
    long after = nextSig(v, end - 1);
    bool arithmeticFollows = after < long(v.size()) && additive(v[size_t(after)]);
    if (arithmeticFollows) {
      // (a || b) + c: the text is converted as Oracle converts it, and what follows may take the
      // whole sum as its own left operand.
      Node number;
      number.tok = {Tok::Op, "("};
      number.kids = std::move(repl);
      number.close = {Tok::Op, ")"};
      number.group = true;
      repl.clear();
      repl.push_back(Node{{Tok::Word, "TO_NUMBER"}, {}, {}, false});
      repl.push_back(std::move(number));
    }
    // The positions start, end and after refer to the list before this replacement, so everything
    // that depends on them is worked out above.
    v.erase(v.begin() + start, v.begin() + end);
    v.insert(v.begin() + start, repl.begin(), repl.end());
    // When a sum follows, the floor lies just before TO_NUMBER, so that 'A' || 1 + 2 || 'B' can
    // take TO_NUMBER(...) + 2 as the left operand of its second ||. Otherwise the finished call is
    // out of reach. The scan resumes after the argument list.
    floor = arithmeticFollows ? start - 1 : start + 1;
    i = start + 1;
  }
}

}  // namespace

void rewriteConcat(std::vector<Token>& tokens, std::string_view original) {
  bool any = false;
  for (auto& t : tokens)
    if (t.isOp("||")) { any = true; break; }
  if (!any) return;
  size_t i = 0;
  // The nodes hold copies of the tokens, which is why the list can be cleared and refilled from
  // the tree.
  std::vector<Node> tree = build(tokens, i, false);
  transform(tree, original);
  tokens.clear();
  flatten(tree, tokens);
}

}  // namespace db::sql
