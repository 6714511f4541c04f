#include "platform/xml/SafeParser.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <memory>
#include <string>

namespace xml::detail {

namespace {

// What the guard hooks need; reached through the parser context's private pointer.
struct Guard {
  int maxDepth = 0;
  int maxAttributes = 0;
  startElementNsSAX2Func startElement = nullptr;
  std::string refusal;
  int refusalLine = 0;
  // The first namespace error: libxml2 recovers from those and would hand back a tree whose
  // names are wrong (an undeclared prefix leaves its element or attribute in no namespace).
  std::string namespaceError;
  int namespaceErrorLine = 0;
};

std::string tooManyAttributes(int limit) {
  return "An element has more than " + std::to_string(limit) + " attributes (maxAttributes)";
}

Guard& guardOf(void* ctx) {
  return *static_cast<Guard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void refuse(void* ctx, const char* reason) {
  auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  Guard& guard = guardOf(ctx);
  if (guard.refusal.empty()) {
    guard.refusal = reason;
    guard.refusalLine = ctxt->input ? ctxt->input->line : 0;
  }
  xmlStopParser(ctxt);
}

// A declared entity is how both external-file reads and expansion bombs start; fiscal documents
// never declare one, so any declaration ends the parse.
void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  refuse(ctx, "Entity declarations are not allowed");
}

void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  Guard& guard = guardOf(ctx);
  // The element being opened is not on the name stack yet.
  if (ctxt->nameNr + 1 > guard.maxDepth) {
    refuse(ctx, "Elements are nested too deeply");
    return;
  }
  if (nbAttributes > guard.maxAttributes) {
    refuse(ctx, tooManyAttributes(guard.maxAttributes).c_str());
    return;
  }
  guard.startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                     attributes);
}

void onError(void* ctx, xmlErrorPtr error) {
  if (!ctx || !error || error->domain != XML_FROM_NAMESPACE || error->level < XML_ERR_ERROR) return;
  Guard& guard = guardOf(ctx);
  if (!guard.namespaceError.empty()) return;
  guard.namespaceError = error->message ? error->message : "Namespace error";
  guard.namespaceErrorLine = error->line;
}

std::string lineOf(std::string_view text, int line) {
  if (line < 1) return {};
  std::size_t pos = 0;
  for (int i = 1; i < line && pos != std::string_view::npos; ++i) {
    pos = text.find('\n', pos);
    if (pos != std::string_view::npos) ++pos;
  }
  if (pos == std::string_view::npos || pos >= text.size()) return {};
  std::size_t end = text.find('\n', pos);
  std::string_view rest = text.substr(pos, end == std::string_view::npos ? end : end - pos);
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  constexpr std::size_t kShown = 80;
  return std::string(rest.substr(0, kShown));
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipPast(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

// A declaration (<!DOCTYPE ...>): ends at the first '>' outside quotes and the internal subset.
std::size_t skipDeclaration(std::string_view text, std::size_t i) {
  int subset = 0;
  for (char quote = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++subset;
    } else if (c == ']') {
      --subset;
    } else if (c == '>' && subset <= 0) {
      return i + 1;
    }
  }
  return i;
}

// libxml2 checks each attribute and namespace declaration of a start tag against all before it,
// which takes minutes over 100,000 of them, before the element reaches any hook. So the start tags
// are counted here, in one pass over the text, before the parser sees it. Returns the offset of
// the first start tag with more than limit attributes or more than limit declarations, or npos.
// A text that is not well formed is left to the parser to report.
std::size_t crowdedTag(std::string_view text, int limit) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) { i = skipPast(text, i + 4, "-->"); continue; }
    if (rest.starts_with("<![CDATA[")) { i = skipPast(text, i + 9, "]]>"); continue; }
    if (rest.starts_with("<?")) { i = skipPast(text, i + 2, "?>"); continue; }
    if (rest.starts_with("<!")) { i = skipDeclaration(text, i + 2); continue; }
    const std::size_t tag = i++;
    if (i < n && text[i] == '/') continue;
    while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    int attributes = 0, declarations = 0;
    for (;;) {
      while (i < n && isSpace(text[i])) ++i;
      if (i >= n || text[i] == '>' || text[i] == '/' || text[i] == '<') break;
      const std::size_t name = i;
      while (i < n && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '<') ++i;
      const std::string_view attr = text.substr(name, i - name);
      const bool declaration = attr == "xmlns" || attr.starts_with("xmlns:");
      if (++(declaration ? declarations : attributes) > limit) return tag;
      while (i < n && isSpace(text[i])) ++i;
      if (i >= n || text[i] != '=') break;
      ++i;
      while (i < n && isSpace(text[i])) ++i;
      if (i >= n || (text[i] != '"' && text[i] != '\'')) break;
      const std::size_t close = text.find(text[i], i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close + 1;
    }
  }
  return std::string_view::npos;
}

// A start tag counted over the limit holds at least `limit` '=' signs: every name counted before the
// last one was followed by its value. A text with fewer (a SOAP reply has a handful, in its namespace
// declarations) can hold no such tag, and one search for the sign costs far less than the scan.
bool fewerEqualSigns(std::string_view text, int limit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int seen = 0; seen < limit; ++seen) {
    p = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
    if (!p) return true;
    ++p;
  }
  return false;
}

int lineAt(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

std::string trimmed(const char* message) {
  std::string s = message ? message : "Parse error";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

struct CtxtFree {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

_xmlDoc* parseSafely(std::string_view text, const ParseOptions& options) {
  // Refused before any of it is read: a tree costs many times its text.
  if (text.size() > options.maxDocumentBytes)
    throw ParseError("The document has " + std::to_string(text.size()) + " bytes, more than the " +
                         std::to_string(options.maxDocumentBytes) + " allowed (maxDocumentBytes)",
                     0, {});
  if (!fewerEqualSigns(text, options.maxAttributes))
    if (const std::size_t at = crowdedTag(text, options.maxAttributes); at != std::string_view::npos) {
      const int line = lineAt(text, at);
      throw ParseError(tooManyAttributes(options.maxAttributes), line, lineOf(text, line));
    }
  std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw Error("Out of memory creating the XML parser");
  Guard guard;
  guard.maxDepth = options.maxDepth;
  guard.maxAttributes = options.maxAttributes;
  guard.startElement = ctxt->sax->startElementNs;
  ctxt->_private = &guard;
  ctxt->sax->entityDecl = onEntityDecl;
  ctxt->sax->startElementNs = onStartElement;
  ctxt->sax->serror = onError;
  // No entity substitution, no DTD loading or default attributes, no network.
  int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (!options.preserveWhiteSpace) flags |= XML_PARSE_NOBLANKS;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr,
                                    nullptr, flags);
  if (!guard.refusal.empty()) {
    if (doc) xmlFreeDoc(doc);
    if (ctxt->myDoc && ctxt->myDoc != doc) xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    throw ParseError(guard.refusal, guard.refusalLine, lineOf(text, guard.refusalLine));
  }
  if (!doc) {
    const xmlError* err = xmlCtxtGetLastError(ctxt.get());
    int line = err ? err->line : 0;
    throw ParseError(trimmed(err ? err->message : nullptr), line, lineOf(text, line));
  }
  if (!guard.namespaceError.empty() || !ctxt->nsWellFormed) {
    xmlFreeDoc(doc);
    const int line = guard.namespaceErrorLine;
    throw ParseError(guard.namespaceError.empty() ? "Namespace error" : trimmed(guard.namespaceError.c_str()), line,
                     lineOf(text, line));
  }
  return doc;
}

}  // namespace xml::detail
