// UPDATE and DELETE as Oracle writes them: an alias right after the table ("UPDATE T o SET", "DELETE
// FROM T x WHERE") and qualified columns on the left of SET ("SET T.COL = ...").
#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {
bool name(const Token& t) { return t.is(Tok::Word) || t.is(Tok::Quoted); }
// The index of the table name's last token after position i ("schema"."t", link."t" or t).
size_t tableEnd(const std::vector<Token>& t, size_t i) {
  size_t n = nextSig(t, i);
  while (n < t.size() && name(t[n])) {
    size_t d = nextSig(t, n);
    if (d < t.size() && t[d].isOp(".")) {
      n = nextSig(t, d);
      continue;
    }
    return n;
  }
  return t.size();
}
bool keywordAfterTable(const Token& t) {
  static const char* k[] = {"SET", "WHERE", "AS", "RETURNING"};
  for (auto w : k)
    if (t.isWord(w)) return true;
  return false;
}
}  // namespace

void rewriteDml(std::vector<Token>& t) {
  size_t first = nextSig(t, size_t(-1));
  if (first >= t.size()) return;
  bool update = t[first].isWord("UPDATE"), del = t[first].isWord("DELETE");
  if (!update && !del) return;
  size_t afterKeyword = first;
  if (del) {
    size_t f = nextSig(t, first);
    if (f < t.size() && t[f].isWord("FROM")) afterKeyword = f;
  }
  size_t end = tableEnd(t, afterKeyword);
  if (end >= t.size()) return;
  size_t alias = nextSig(t, end);
  if (alias < t.size() && t[alias].is(Tok::Word) && !keywordAfterTable(t[alias])) {
    t.insert(t.begin() + long(alias), {{Tok::Word, "AS"}, {Tok::Space, " "}});
    alias += 2;
  }
  if (!update) return;
  // SET a.col = ..., b.col = ...: only the column may stand there.
  int depth = 0;
  bool inSet = false, assignmentStart = false;
  for (size_t i = alias; i < t.size(); ++i) {
    if (t[i].blank()) continue;
    if (t[i].isOp("(")) ++depth;
    else if (t[i].isOp(")")) --depth;
    if (depth != 0) continue;
    if (t[i].isWord("SET")) { inSet = assignmentStart = true; continue; }
    if (t[i].isWord("WHERE")) break;
    if (!inSet) continue;
    if (t[i].isOp(",")) { assignmentStart = true; continue; }
    if (assignmentStart && name(t[i])) {
      size_t d = nextSig(t, i);
      size_t c = d < t.size() && t[d].isOp(".") ? nextSig(t, d) : t.size();
      size_t eq = c < t.size() ? nextSig(t, c) : t.size();
      if (eq < t.size() && t[eq].isOp("=")) {
        t.erase(t.begin() + long(i), t.begin() + long(c));
        continue;
      }
    }
    assignmentStart = false;
  }
}

}  // namespace db::sql
