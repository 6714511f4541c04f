/*
 * Owns one libxml2 tree and carries it between text and Node handles. Text enters through
 * detail::parseSafely, or a root is built by hand; saveXml writes the tree back out. The tree's
 * _private must point at this object's changes_, which Node raises, so each place that takes on a
 * tree sets it. Caches compare changes_ and generation_ to notice stale positions or a replaced
 * tree.
 */
#include "platform/xml/Document.h"

#include "platform/xml/SafeParser.h"
#include "platform/xml/WriteChecks.h"

#include <libxml/tree.h>

#include <climits>
#include <utility>

namespace xml {

Document::Document() = default;

Document::Document(std::string_view text, ParseOptions options) { loadXml(text, options); }

Document::~Document() { freeDoc(); }

Document::Document(Document&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)),
      nodeAutoCreate_(other.nodeAutoCreate_),
      generation_(other.generation_),
      changes_(other.changes_) {
  // The tree still points at the counter inside the moved-from object; without this, Node edits
  // would count there.
  if (doc_) doc_->_private = &changes_;
}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    freeDoc();
    doc_ = std::exchange(other.doc_, nullptr);
    nodeAutoCreate_ = other.nodeAutoCreate_;
    generation_ = other.generation_;
    changes_ = other.changes_;
    if (doc_) doc_->_private = &changes_;
  }
  return *this;
}

void Document::loadXml(std::string_view text, ParseOptions options) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw Error("XML text too large");
  xmlDocPtr parsed = detail::parseSafely(text, options);
  // Freed only after parsing succeeded: parseSafely throws before this point, leaving the old tree
  // and generation_ untouched.
  freeDoc();
  doc_ = parsed;
  doc_->_private = &changes_;
  ++generation_;
}

std::string Document::saveXml() const {
  if (!doc_) return {};
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(doc_, &buffer, &size, "UTF-8", 0);
  std::string out(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
  xmlFree(buffer);
  return out;
}

void Document::clear() {
  freeDoc();
  ++generation_;
}

Node Document::documentElement() const {
  return Node(doc_ ? xmlDocGetRootElement(doc_) : nullptr);
}

Node Document::createDocumentElement(std::string_view name, std::string_view nsUri) {
  // Checked before ensureDoc, so a refused name leaves an empty document empty.
  detail::checkName(name);
  ensureDoc();
  ++changes_;
  std::string qname(name);
  std::string prefix;
  std::string local = qname;
  if (auto colon = qname.find(':'); colon != std::string::npos) {
    prefix = qname.substr(0, colon);
    local = qname.substr(colon + 1);
  }
  xmlNodePtr root = xmlNewDocNode(doc_, nullptr, BAD_CAST local.c_str(), nullptr);
  if (!nsUri.empty()) {
    std::string uri(nsUri);
    xmlNsPtr ns = xmlNewNs(root, BAD_CAST uri.c_str(), prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
    xmlSetNs(root, ns);
  }
  // libxml2 hands back the replaced root, which no longer belongs to the tree and must be freed
  // here. Node handles into it become invalid.
  if (xmlNodePtr old = xmlDocSetRootElement(doc_, root)) {
    xmlUnlinkNode(old);
    xmlFreeNode(old);
  }
  return Node(root);
}

void Document::ensureDoc() {
  if (!doc_) {
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    doc_->_private = &changes_;
    ++generation_;
  }
}

void Document::freeDoc() {
  if (doc_) xmlFreeDoc(doc_);
  doc_ = nullptr;
}

}  // namespace xml
