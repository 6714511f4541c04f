// EXTRACTVALUE over stored XML documents (libxml2, no DTD, no entities, no network).
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cctype>
#include <string>

#include "platform/db/SessionImpl.h"

namespace db {

namespace {

// The session arrives as the user data given to SQLite in registerXmlFunctions, so the cast holds
// only for functions registered there.
Session::Impl* sess(sqlite3_context* ctx) { return static_cast<Session::Impl*>(sqlite3_user_data(ctx)); }

std::string text(sqlite3_value* v) {
  // sqlite3_value_text may convert the value, so it must run before sqlite3_value_bytes, which
  // then counts the converted text. SQL NULL gives an empty string.
  auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string();
}

// A default namespace of Oracle's mapping ('xmlns="..."') makes unprefixed steps match that namespace.
// The steps are written with the prefix "d" bound to it.
std::string prefixSteps(const std::string& path) {
  // Example: /a/b/@c becomes /d:a/d:b/@c, and a step text() stays as it is. Attributes keep their
  // bare name because a default namespace does not cover them.
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    char c = path[i];
    bool stepStart = (c == '/' || i == 0);
    if (c == '/') {
      out += c;
      ++i;
      continue;
    }
    if (stepStart || (i > 0 && path[i - 1] == '/')) {
      size_t e = i;
      while (e < path.size() && (std::isalnum((unsigned char)path[e]) || path[e] == '_' || path[e] == '-' ||
                                 path[e] == '.' || path[e] == ':'))
        ++e;
      std::string name = path.substr(i, e - i);
      bool fn = e < path.size() && path[e] == '(';
      if (!name.empty() && name.find(':') == std::string::npos && !fn && name != "." && name != "..")
        out += "d:";
      out += name;
      i = e;
      // A step that opens with another character, such as @ or *, gives an empty name; copying
      // that character keeps the loop moving.
      if (e == i && i < path.size()) out += path[i++];
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

struct Ns {
  std::string prefix, uri;
};

// Example: xmlns="u" xmlns:x="v" gives {d, u} and {x, v}. A value without its quotes ends the
// scan, keeping what was found so far.
std::vector<Ns> parseNamespaces(const std::string& map) {
  std::vector<Ns> out;
  size_t p = 0;
  while ((p = map.find("xmlns", p)) != std::string::npos) {
    p += 5;
    std::string prefix;
    if (p < map.size() && map[p] == ':') {
      size_t e = map.find('=', p);
      prefix = map.substr(p + 1, e - p - 1);
      p = e;
    }
    size_t q = map.find_first_of("\"'", p);
    if (q == std::string::npos) break;
    size_t e = map.find(map[q], q + 1);
    if (e == std::string::npos) break;
    out.push_back({prefix.empty() ? "d" : prefix, map.substr(q + 1, e - q - 1)});
    // Resuming past the closing quote keeps the word xmlns inside a URI from being read as another
    // declaration.
    p = e + 1;
  }
  return out;
}

void extractValue(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  std::string xml = text(a[0]), path = text(a[1]);
  std::vector<Ns> ns = argc > 2 ? parseNamespaces(text(a[2])) : std::vector<Ns>{};
  bool hasDefault = false;
  for (auto& n : ns) hasDefault |= n.prefix == "d";
  if (hasDefault) path = prefixSteps(path);
  // The encoding argument overrides the one a document declares, because the text taken from
  // SQLite is UTF-8 whatever the declaration says.
  xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                                  XML_PARSE_NOWARNING);
  if (!doc) {
    sess(ctx)->pendingError = Error::oracle(31011, "XML parsing failed");
    return sqlite3_result_error(ctx, "ORA-31011: XML parsing failed", -1);
  }
  xmlXPathContextPtr xp = xmlXPathNewContext(doc);
  // Prefixes must be bound before evaluation, or steps such as d:a cannot be resolved.
  for (auto& n : ns)
    xmlXPathRegisterNs(xp, reinterpret_cast<const xmlChar*>(n.prefix.c_str()),
                       reinterpret_cast<const xmlChar*>(n.uri.c_str()));
  xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), xp);
  std::string value;
  bool found = false;
  if (r && r->type == XPATH_NODESET && r->nodesetval && r->nodesetval->nodeNr > 0) {
    // Only the first node of the set counts, with the text of its descendants joined.
    xmlChar* s = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
    if (s) {
      value = reinterpret_cast<const char*>(s);
      xmlFree(s);
      found = true;
    }
  } else if (r && r->type == XPATH_STRING && r->stringval) {
    value = reinterpret_cast<const char*>(r->stringval);
    found = true;
  }
  // The result refers to nodes of the document, so the document is freed last; value already holds
  // its own copy.
  if (r) xmlXPathFreeObject(r);
  xmlXPathFreeContext(xp);
  xmlFreeDoc(doc);
  if (!found || value.empty()) return sqlite3_result_null(ctx);
  // SQLITE_TRANSIENT makes SQLite copy the text, since value dies on return.
  sqlite3_result_text(ctx, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

// Passes its argument through unparsed, so malformed XML is noticed only once extractValue reads
// it.
void xmlType(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, a[0]); }

}  // namespace

// SQLite keeps s as a bare pointer with no destructor callback, so s must outlive any use of these
// functions.
void registerXmlFunctions(sqlite3* db, Session::Impl* s) {
  sqlite3_create_function_v2(db, "EXTRACTVALUE", 2, SQLITE_UTF8, s, extractValue, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "EXTRACTVALUE", 3, SQLITE_UTF8, s, extractValue, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "XMLTYPE", 1, SQLITE_UTF8, s, xmlType, nullptr, nullptr, nullptr);
}

}  // namespace db
