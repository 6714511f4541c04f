/*
 * Reads and edits a libxml2 tree through light handles that hold a bare node pointer and own
 * nothing; the Document frees the tree. Readers copy libxml2 strings into std::string and answer a
 * null handle with an empty result. Builders check their input first, then create a node and pass
 * it to insertNew, which links it. Edits to a child list go through childrenChanged, which raises
 * the owning Document's counter. A handle becomes invalid once its node is freed by remove, by
 * setText on an ancestor, or with the document.
 */
#include "platform/xml/Node.h"

#include "platform/xml/ParseError.h"
#include "platform/xml/WriteChecks.h"

#include <libxml/tree.h>

#include <cstring>

namespace xml {

namespace {

const char* chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

std::string str(const xmlChar* s) { return s ? std::string(chars(s)) : std::string(); }

// Takes ownership of a string libxml2 allocated, as xmlNodeGetContent returns: copies it, then
// frees it with libxml2's own deallocator.
std::string taken(xmlChar* s) {
  std::string out = str(s);
  xmlFree(s);
  return out;
}

// A null libxml2 string equals the empty view, so "no namespace" can be asked for as "".
bool equals(const xmlChar* a, std::string_view b) {
  return a ? std::string_view(chars(a)) == b : b.empty();
}

// Matches an attribute by its qualified name or its local name.
bool attributeNamed(xmlAttrPtr attr, std::string_view name) {
  if (equals(attr->name, name)) return true;
  if (!attr->ns || !attr->ns->prefix) return false;
  std::string_view prefix = chars(attr->ns->prefix);
  // The length test comes first, so indexing the colon stays within name. For prefix "p" and local
  // name "id", "p:id" has 4 characters, 1 + 1 + 2, and passes; "p:idx" has 5 and fails here.
  return name.size() == prefix.size() + 1 + std::strlen(chars(attr->name)) &&
         name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':' &&
         name.substr(prefix.size() + 1) == chars(attr->name);
}

xmlAttrPtr findAttribute(xmlNodePtr node, std::string_view name) {
  if (!node || node->type != XML_ELEMENT_NODE) return nullptr;
  // The first match in document order wins, so "id" finds p:id when that attribute stands before a
  // plain id.
  for (xmlAttrPtr a = node->properties; a; a = a->next)
    if (attributeNamed(a, name)) return a;
  return nullptr;
}

bool isChild(xmlNodePtr n) { return n && n->type != XML_ATTRIBUTE_NODE; }

Node wrapTreeNode(xmlNodePtr n) {
  // The root element's parent is the document itself; turning that into a null node makes a walk
  // upwards end at the root.
  if (!n || n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE) return Node();
  return Node(n);
}

void split(std::string_view qname, std::string& prefix, std::string& local) {
  auto colon = qname.find(':');
  if (colon == std::string_view::npos) {
    prefix.clear();
    local = qname;
  } else {
    prefix = qname.substr(0, colon);
    local = qname.substr(colon + 1);
  }
}

// Tells the owning Document that some element's children changed (see Document::changes()).
void childrenChanged(xmlNodePtr n) {
  // _private holds the address of Document's changes_. A tree without it is edited normally, just
  // not counted.
  if (n && n->doc && n->doc->_private) ++*static_cast<unsigned long*>(n->doc->_private);
}

}  // namespace

// Needs a non-null node, since node_ is read without a test.
NodeType Node::type() const {
  switch (node_->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    default: return NodeType::Other;
  }
}

bool Node::isText() const {
  return node_ && (node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE);
}

std::string Node::name() const {
  if (!node_) return {};
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      if (node_->ns && node_->ns->prefix) return str(node_->ns->prefix) + ":" + str(node_->name);
      return str(node_->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    default: return str(node_->name);
  }
}

std::string Node::localName() const {
  if (!node_) return {};
  if (node_->type != XML_ELEMENT_NODE) return name();
  return str(node_->name);
}

std::string Node::prefix() const {
  if (!node_ || node_->type != XML_ELEMENT_NODE || !node_->ns) return {};
  return str(node_->ns->prefix);
}

std::string Node::namespaceUri() const {
  if (!node_ || node_->type != XML_ELEMENT_NODE || !node_->ns) return {};
  return str(node_->ns->href);
}

// Joins the text of the whole subtree: an element holding "x" and a child element holding "y"
// gives "xy".
std::string Node::text() const {
  if (!node_) return {};
  return taken(xmlNodeGetContent(node_));
}

void Node::setText(std::string_view text) {
  if (!node_) return;
  // Checked before anything is removed, so a refused text leaves the old content in place.
  detail::checkNodeText(node_, text);
  if (node_->type == XML_ELEMENT_NODE) {
    childrenChanged(node_);
    // Removing the children first keeps the new text literal: libxml2's element content setter
    // would read '&' as the start of an entity reference.
    while (xmlNodePtr c = node_->children) {
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    }
    // The element is empty by now, so there is no neighbouring text to merge with. Empty text
    // still leaves one text child, and childCount is then 1.
    xmlAddChild(node_, xmlNewDocTextLen(node_->doc, BAD_CAST text.data(), static_cast<int>(text.size())));
  } else {
    xmlNodeSetContentLen(node_, BAD_CAST text.data(), static_cast<int>(text.size()));
  }
}

Node Node::parent() const { return node_ ? wrapTreeNode(node_->parent) : Node(); }
Node Node::firstChild() const { return Node(node_ && isChild(node_->children) ? node_->children : nullptr); }
Node Node::lastChild() const { return Node(node_ && isChild(node_->last) ? node_->last : nullptr); }
Node Node::nextSibling() const { return Node(node_ ? node_->next : nullptr); }
Node Node::previousSibling() const { return Node(node_ ? node_->prev : nullptr); }

std::size_t Node::childCount() const {
  std::size_t n = 0;
  for (Node c = firstChild(); c; c = c.nextSibling()) ++n;
  return n;
}

// Walks from the first child, so the cost grows with index. Past the end it gives a null node:
// with 2 children, child(2) is null, which insertNew takes as "append".
Node Node::child(std::size_t index) const {
  Node c = firstChild();
  for (; c && index > 0; --index) c = c.nextSibling();
  return c;
}

std::vector<Node> Node::children() const {
  std::vector<Node> out;
  for (Node c = firstChild(); c; c = c.nextSibling()) out.push_back(c);
  return out;
}

Node Node::firstElement(std::string_view localName, std::string_view nsUri) const {
  for (xmlNodePtr c = node_ ? node_->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || !equals(c->name, localName)) continue;
    // An empty nsUri matches only elements in no namespace; it is not a wildcard.
    if (equals(c->ns ? c->ns->href : nullptr, nsUri)) return Node(c);
  }
  return Node();
}

// Counts siblings of every kind, text and comments included, to match child(). For the root
// element the siblings are whatever stands beside it at document level. Gives -1 without a parent.
int Node::indexInParent() const {
  if (!node_ || !node_->parent) return -1;
  int i = 0;
  for (xmlNodePtr c = node_->parent->children; c && c != node_; c = c->next) ++i;
  return i;
}

std::vector<Attribute> Node::attributes() const {
  std::vector<Attribute> out;
  if (!node_ || node_->type != XML_ELEMENT_NODE) return out;
  // Namespace declarations read by the parser are kept by libxml2 in a separate list, so they
  // don't appear here.
  for (xmlAttrPtr a = node_->properties; a; a = a->next) {
    Attribute at;
    at.localName = str(a->name);
    at.name = a->ns && a->ns->prefix ? str(a->ns->prefix) + ":" + at.localName : at.localName;
    at.namespaceUri = a->ns ? str(a->ns->href) : std::string();
    at.value = taken(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
    out.push_back(std::move(at));
  }
  return out;
}

std::optional<std::string> Node::attribute(std::string_view name) const {
  xmlAttrPtr a = findAttribute(node_, name);
  if (!a) return std::nullopt;
  return taken(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
}

void Node::setAttribute(std::string_view name, std::string_view value) {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return;
  detail::checkCharacters(value, "Attribute value");
  std::string v(value);
  if (xmlAttrPtr a = findAttribute(node_, name)) {
    // Reuses the found attribute's own namespace and name, so setting "id" where only p:id exists
    // updates p:id instead of adding a second attribute.
    xmlSetNsProp(node_, a->ns, a->name, BAD_CAST v.c_str());
    return;
  }
  detail::checkName(name);
  std::string prefix, local;
  split(name, prefix, local);
  // An unprefixed attribute belongs to no namespace in XML, whatever the default one is, so only a
  // prefix is looked up.
  xmlNsPtr ns = nullptr;
  if (!prefix.empty()) ns = xmlSearchNs(node_->doc, node_, BAD_CAST prefix.c_str());
  if (ns) {
    xmlSetNsProp(node_, ns, BAD_CAST local.c_str(), BAD_CAST v.c_str());
    return;
  }
  // A prefix bound nowhere would make the document unreadable; "xmlns:p" is a declaration.
  if (!prefix.empty() && prefix != "xmlns")
    throw Error("Attribute " + std::string(name) + " cannot be written as XML: its prefix is not declared");
  xmlSetProp(node_, BAD_CAST std::string(name).c_str(), BAD_CAST v.c_str());
}

void Node::removeAttribute(std::string_view name) {
  if (xmlAttrPtr a = findAttribute(node_, name)) xmlRemoveProp(a);
}

Node Node::appendElement(std::string_view name, std::string_view nsUri) {
  // The largest size_t is the mark for "append"; it spares insertNew the walk to the position.
  return insertElement(static_cast<std::size_t>(-1), name, nsUri);
}

Node Node::insertElement(std::size_t index, std::string_view name, std::string_view nsUri) {
  if (!node_) return Node();
  detail::checkName(name);
  std::string prefix, local;
  split(name, prefix, local);
  std::string uri(nsUri);
  xmlNodePtr created = xmlNewDocNode(node_->doc, nullptr, BAD_CAST local.c_str(), nullptr);
  xmlNsPtr ns = nullptr;
  if (uri.empty()) {
    // Undeclare an inherited default namespace, so the element really is in no namespace.
    xmlNsPtr inherited = xmlSearchNs(node_->doc, node_, nullptr);
    // An inherited declaration that is already empty has undone the default namespace, so it needs
    // no second one.
    if (inherited && inherited->href && *inherited->href) xmlNewNs(created, BAD_CAST "", nullptr);
  } else if (!prefix.empty()) {
    ns = xmlSearchNs(node_->doc, node_, BAD_CAST prefix.c_str());
    // When the prefix is unbound here, or bound to another URI, the new element declares it
    // itself, hiding the outer binding only within its own subtree.
    if (!ns || !equals(ns->href, uri)) ns = xmlNewNs(created, BAD_CAST uri.c_str(), BAD_CAST prefix.c_str());
  } else if (node_->type == XML_ELEMENT_NODE && node_->ns && equals(node_->ns->href, uri)) {
    // Sharing the parent's namespace also shares its prefix: appending "item" under p:Body with
    // the same URI is written as p:item.
    ns = node_->ns;
  } else {
    ns = xmlSearchNsByHref(node_->doc, node_, BAD_CAST uri.c_str());
    if (!ns) ns = xmlNewNs(created, BAD_CAST uri.c_str(), nullptr);
  }
  xmlSetNs(created, ns);
  return insertNew(created, index, index == static_cast<std::size_t>(-1));
}

Node Node::appendText(std::string_view text) {
  if (!node_) return Node();
  detail::checkCharacters(text, "Text");
  return insertNew(xmlNewDocTextLen(node_->doc, BAD_CAST text.data(), static_cast<int>(text.size())), 0, true);
}

Node Node::appendCData(std::string_view text) {
  if (!node_) return Node();
  detail::checkCData(text);
  return insertNew(xmlNewCDataBlock(node_->doc, BAD_CAST text.data(), static_cast<int>(text.size())), 0, true);
}

Node Node::appendComment(std::string_view text) {
  if (!node_) return Node();
  detail::checkComment(text);
  // xmlNewDocComment takes no length, so the view is copied to get a terminated string; the text
  // and CDATA builders pass a length instead.
  std::string t(text);
  return insertNew(xmlNewDocComment(node_->doc, BAD_CAST t.c_str()), 0, true);
}

Node Node::insertNew(xmlNodePtr created, std::size_t index, bool append) {
  childrenChanged(node_);
  // An index at or past the end finds no child and falls through to appending. Inserting at 1
  // among a, b makes b the successor: a's next and b's prev both come to point at the new node,
  // and last stays b.
  Node before = append ? Node() : child(index);
  // Text is linked by hand: libxml2's helpers merge adjacent text nodes, and callers count children.
  if (before) {
    created->parent = node_;
    created->next = before.node_;
    created->prev = before.node_->prev;
    if (created->prev) created->prev->next = created; else node_->children = created;
    before.node_->prev = created;
  } else {
    created->parent = node_;
    created->prev = node_->last;
    if (node_->last) node_->last->next = created; else node_->children = created;
    node_->last = created;
  }
  return Node(created);
}

void Node::remove() {
  if (!node_) return;
  // Must come before the unlink, which clears the parent pointer the counter is reached through.
  childrenChanged(node_->parent);
  xmlUnlinkNode(node_);
  xmlFreeNode(node_);
  // Makes a second remove on this handle do nothing. Other handles to the node or its descendants
  // are left pointing at freed memory.
  node_ = nullptr;
}

std::optional<std::string> Node::lookupNamespace(std::string_view prefix) const {
  if (!node_) return std::nullopt;
  std::string p(prefix);
  xmlNsPtr ns = xmlSearchNs(node_->doc, node_, p.empty() ? nullptr : BAD_CAST p.c_str());
  if (!ns) return std::nullopt;
  return str(ns->href);
}

std::optional<std::string> Node::lookupPrefix(std::string_view nsUri) const {
  if (!node_) return std::nullopt;
  std::string uri(nsUri);
  xmlNsPtr ns = xmlSearchNsByHref(node_->doc, node_, BAD_CAST uri.c_str());
  if (!ns) return std::nullopt;
  // An empty string means the URI is bound as the default namespace; nullopt means no binding was
  // found.
  return str(ns->prefix);
}

void Node::declareNamespace(std::string_view prefix, std::string_view nsUri) {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return;
  std::string p(prefix), uri(nsUri);
  // Only adds a declaration: the element's own namespace stays as it was. libxml2 refuses a prefix
  // already declared on this same element, so the earlier URI remains.
  xmlNewNs(node_, BAD_CAST uri.c_str(), p.empty() ? nullptr : BAD_CAST p.c_str());
}

std::string Node::serialize() const {
  if (!node_) return {};
  xmlBufferPtr buffer = xmlBufferCreate();
  // Level 0 and format 0 add no indentation. Declarations standing on ancestors are not copied
  // into the output.
  xmlNodeDump(buffer, node_->doc, node_, 0, 0);
  std::string out(chars(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

}  // namespace xml
