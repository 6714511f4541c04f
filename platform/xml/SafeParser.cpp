#include "platform/xml/SafeParser.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <memory>
#include <string>

namespace xml::detail {

namespace {

// What the guard hooks need; reached through the parser context's private pointer.
struct Guard {
  int maxDepth = 0;
  startElementNsSAX2Func startElement = nullptr;
  std::string refusal;
  int refusalLine = 0;
};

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
  guard.startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                     attributes);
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
  std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw Error("Out of memory creating the XML parser");
  Guard guard;
  guard.maxDepth = options.maxDepth;
  guard.startElement = ctxt->sax->startElementNs;
  ctxt->_private = &guard;
  ctxt->sax->entityDecl = onEntityDecl;
  ctxt->sax->startElementNs = onStartElement;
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
  return doc;
}

}  // namespace xml::detail
