// Oracle knows a schema-qualified table without an alias by its bare name: in
// "select historico_manifesto.* from korva_nfe.historico_manifesto" and in a subquery's
// "PEDIDO.SEQUENCIAL_PEDIDO" the table is HISTORICO_MANIFESTO or PEDIDO. Here the table is one quoted
// name ("KORVA_NFE.HISTORICO_MANIFESTO"), so each such table in FROM, JOIN, UPDATE and DELETE gets its
// bare name as alias, and the full name used as a qualifier ("KORVA_NFE.HISTORICO_MANIFESTO".EVENTO)
// becomes the bare one, since an aliased table answers only to its alias.
#include <map>
#include <set>
#include <string>

#include "platform/db/Rewrite.h"
#include "platform/db/RewritePasses.h"

namespace db::sql {

namespace {

// The bare name of a quoted "SCHEMA.TABLE" of the KORVA schemas; empty for anything else.
std::string bareName(const Token& t) {
  if (!t.is(Tok::Quoted)) return {};
  std::string name = t.text.substr(1, t.text.size() - 2);
  size_t dot = name.find('.');
  if (dot == std::string::npos || name.find('.', dot + 1) != std::string::npos) return {};
  if (!isKorvaSchema(name.substr(0, dot))) return {};
  return name.substr(dot + 1);
}

// What may follow a table that has no alias.
bool endsTable(const Token& t) {
  static const std::set<std::string> words = {
      "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "MINUS", "JOIN", "INNER", "LEFT",
      "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING", "SET", "CONNECT", "START", "WINDOW", "LIMIT",
      "RETURNING", "FOR", "VALUES"};
  if (t.is(Tok::Op)) return t.text == "," || t.text == ")" || t.text == ";";
  return t.is(Tok::Word) && words.count(t.upper());
}

// Where the FROM list of a level ends.
bool endsFromList(const Token& t) {
  static const std::set<std::string> words = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT",
                                              "MINUS", "CONNECT", "START", "WINDOW", "LIMIT", "SET", "RETURNING"};
  return t.is(Tok::Word) && words.count(t.upper());
}

}  // namespace

void aliasBareTables(std::vector<Token>& t) {
  bool any = false;
  for (auto& tk : t)
    if (!bareName(tk).empty()) { any = true; break; }
  if (!any) return;
  // Two schemas' tables of one bare name would both answer to it: those keep their full names.
  std::map<std::string, std::set<std::string>> fullNames;
  for (auto& tk : t)
    if (std::string bare = bareName(tk); !bare.empty()) fullNames[bare].insert(tk.text);
  std::vector<char> inFrom(1, 0);  // per parenthesis level: inside a FROM list
  std::set<std::string> aliased;   // quoted full names that now have their bare name
  bool expectTable = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& tk = t[i];
    if (tk.blank()) continue;
    if (tk.isOp("(")) {
      inFrom.push_back(0);
      expectTable = false;
      continue;
    }
    if (tk.isOp(")")) {
      if (inFrom.size() > 1) inFrom.pop_back();
      expectTable = false;
      continue;
    }
    if (expectTable) {
      expectTable = false;
      // link."SCHEMA.TABLE": the table is the last name.
      size_t table = i;
      size_t dot = nextSig(t, i);
      if (tk.is(Tok::Word) && dot < t.size() && t[dot].isOp(".")) table = nextSig(t, dot);
      if (table >= t.size()) break;
      std::string bare = bareName(t[table]);
      size_t after = nextSig(t, table);
      if (!bare.empty() && fullNames[bare].size() == 1 && (after == t.size() || endsTable(t[after]))) {
        aliased.insert(t[table].text);
        t.insert(t.begin() + long(table) + 1, {{Tok::Space, " "}, {Tok::Word, bare}});
      }
      i = table;
      continue;
    }
    if (tk.isWord("FROM")) {
      inFrom.back() = 1;
      expectTable = true;
    } else if (tk.isWord("JOIN") || tk.isWord("UPDATE")) {
      expectTable = true;
    } else if (tk.isOp(",") && inFrom.back()) {
      expectTable = true;
    } else if (endsFromList(tk)) {
      inFrom.back() = 0;
    }
  }
  if (aliased.empty()) return;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].is(Tok::Quoted) || !aliased.count(t[i].text)) continue;
    size_t dot = nextSig(t, i);
    if (dot < t.size() && t[dot].isOp(".")) t[i] = {Tok::Word, bareName(t[i])};
  }
}

}  // namespace db::sql
