#include "platform/xml/bind/BoundNode.h"

#include "platform/xml/bind/BindErrors.h"
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/Matching.h"
#include "platform/xml/bind/NodeCollection.h"
#include "platform/xml/WriteChecks.h"

#include <new>

namespace xml::bind {

using namespace detail;

namespace {
BoundNode* createPlain(void* storage) { return new (storage) BoundNode(); }
}  // namespace

const ClassInfo kPlainNodeInfo = {
    "TXMLNode", "IXMLNode", "{395950C0-7E5D-11D4-83DA-00C04F60B2DD}", ClassKind::Plain,
    nullptr, 0, nullptr, 0, 0, nullptr, nullptr, &createPlain};

BoundNode::~BoundNode() = default;

namespace detail {
void childrenChanged(xmlNode* parent) {
  if (!parent || parent->type != XML_ELEMENT_NODE || !parent->_private) return;
  static_cast<BoundNode*>(parent->_private)->forgetItemPositions();
}
}  // namespace detail

void BoundNode::forgetItemPositions() {
  for (auto& list : lists_)
    if (list) list->cached_ = false;
  if (info_->kind == ClassKind::ListElement) static_cast<NodeCollection*>(this)->cached_ = false;
}

std::string BoundNode::textOf(xmlNode* n) {
  if (!isElement(n)) {
    xmlChar* content = xmlNodeGetContent(n);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
  }
  xmlNode* only = n->children;
  if (!only) {
    appendChild(n, xmlNewDocText(n->doc, BAD_CAST ""));
    return {};
  }
  if (only->next || !isTextual(only)) throw NotSingleTextNode(xml::Node(n).name());
  return only->content ? reinterpret_cast<const char*>(only->content) : "";
}

std::string BoundNode::text() { return textOf(node_); }

void BoundNode::setText(std::string_view text) {
  xml::detail::checkNodeText(node_, text);
  if (!isElement(node_)) {
    xmlNodeSetContentLen(node_, BAD_CAST text.data(), static_cast<int>(text.size()));
    return;
  }
  while (xmlNode* c = node_->children) doc_->detach(c);
  appendChild(node_, xmlNewDocTextLen(node_->doc, BAD_CAST text.data(), static_cast<int>(text.size())));
}

BoundNode* BoundNode::parentNode() const {
  xmlNode* p = node_->parent;
  if (!p || p->type != XML_ELEMENT_NODE) return nullptr;
  return &doc_->objectFor(p);
}

BoundNode* BoundNode::nextSibling() const {
  return node_->next ? &doc_->objectFor(node_->next) : nullptr;
}

BoundNode* BoundNode::previousSibling() const {
  return node_->prev ? &doc_->objectFor(node_->prev) : nullptr;
}

bool BoundNode::hasChildNodes() const { return node_->children != nullptr; }

std::size_t BoundNode::childCount() const {
  std::size_t n = 0;
  for (xmlNode* c = node_->children; c; c = c->next) ++n;
  return n;
}

BoundNode& BoundNode::childAt(std::size_t index) const {
  xmlNode* c = node_->children;
  for (std::size_t i = 0; c && i < index; ++i) c = c->next;
  if (!c) throw ListIndexError(static_cast<int>(index));
  return doc_->objectFor(c);
}

xmlNode* BoundNode::findElement(std::string_view name) const {
  for (xmlNode* c = node_->children; c; c = c->next)
    if (isElement(c) && nameMatches(c, name) && sameNamespace(c, node_)) return c;
  return nullptr;
}

xmlNode* BoundNode::elementOrCreate(std::string_view name) {
  if (xmlNode* found = findElement(name)) return found;
  return createElement(name);
}

// Inline in the member reads below: each read of a leaf or child finds its element through it.
[[gnu::always_inline]] inline xmlNode* BoundNode::memberElement(const MemberInfo& member, bool* plain) {
  // In a parsed tree the member's element carries the dictionary's copy of its name, and in the
  // layouts' order most members are found among the first children: told apart by address while
  // every element before it is plainly another (another first letter, no prefix).
  if (const xmlChar* interned = doc_->internedName(node_->doc, node_, member)) {
    for (xmlNode* c = node_->children; c; c = c->next) {
      if (!isElement(c)) continue;
      if (c->name == interned && c->ns == node_->ns) {
        // Named exactly as the member, in this element's namespace; unprefixed unless this
        // element's own namespace carries a prefix.
        if (plain) *plain = !c->ns || !c->ns->prefix;
        return c;
      }
      if (c->name[0] == interned[0] || (c->ns && c->ns->prefix)) break;
    }
  }
  return otherMemberElement(member);
}

xmlNode* BoundNode::otherMemberElement(const MemberInfo& member) {
  if (xmlNode* found = findElement(member.name)) return found;
  return createElement(member.name);
}

xmlNode* BoundNode::createElement(std::string_view name) {
  if (!doc_->nodeAutoCreate()) throw NodeNotFound(name);
  xml::detail::checkName(name);
  std::string local(name);
  // The new element takes this element's namespace and prefix.
  xmlNode* made = xmlNewDocNode(node_->doc, node_->ns, BAD_CAST local.c_str(), nullptr);
  appendChild(node_, made);
  return made;
}

BoundNode* BoundNode::findChild(std::string_view name) const {
  xmlNode* found = findElement(name);
  return found ? &doc_->objectFor(found) : nullptr;
}

BoundNode& BoundNode::child(std::string_view name) { return doc_->objectFor(elementOrCreate(name)); }

std::size_t BoundNode::attributeCount() const {
  std::size_t n = 0;
  if (isElement(node_))
    for (xmlAttr* a = node_->properties; a; a = a->next) ++n;
  return n;
}

std::string BoundNode::attribute(std::string_view name) {
  xml::Node n(node_);
  if (auto value = n.attribute(name)) return *value;
  if (!doc_->nodeAutoCreate()) throw NodeNotFound(name);
  n.setAttribute(name, "");
  return {};
}

void BoundNode::setAttribute(std::string_view name, std::string_view value) {
  xml::Node(node_).setAttribute(name, value);
}

std::string BoundNode::leafText(int member) {
  xmlNode* element = memberElement(info_->members[member]);
  // The common leaf, one text child, read here; every other shape as textOf reads it.
  const xmlNode* only = element->children;
  if (only && !only->next && isTextual(only) && only->content && isElement(element))
    return reinterpret_cast<const char*>(only->content);
  return textOf(element);
}

void BoundNode::setLeafText(int member, std::string_view text) {
  doc_->objectFor(memberElement(info_->members[member])).setText(text);
}

std::string BoundNode::attributeText(int member) { return attribute(info_->members[member].name); }

void BoundNode::setAttributeText(int member, std::string_view text) {
  setAttribute(info_->members[member].name, text);
}

BoundNode& BoundNode::childNode(int member) {
  const MemberInfo& m = info_->members[member];
  bool plain = false;
  xmlNode* element = memberElement(m, &plain);
  // A child found by its very name, unprefixed, binds to the class the member states for that
  // name: the same class the registrations give it, without looking them up.
  BoundNode& found = plain && m.bound ? doc_->objectFor(element, *m.bound) : doc_->objectFor(element);
  if (&found.classInfo() != m.type) throw InterfaceNotSupported();
  return found;
}

NodeCollection& BoundNode::listAt(int member) const {
  // A list object is made at its first use and kept, so that a list member hands out the same
  // object on every call: a walk over many elements that never asks for their lists makes none.
  const MemberInfo& m = info_->members[member];
  if (lists_.empty()) lists_.resize(info_->listCount);
  NodeCollection*& slot = lists_[static_cast<std::size_t>(m.slot)];
  if (!slot) {
    slot = static_cast<NodeCollection*>(&doc_->makeObject(*m.type));
    slot->attach(doc_, node_, m.type);
    slot->owner_ = this;
  }
  return *slot;
}

const ClassInfo& BoundNode::classForChild(const xmlNode* child) const {
  // A child without a prefix in this element's namespace matches by its local name alone, so the
  // class found for a name holds for every later child of that name: a walk over many items looks
  // each name up once.
  if (isElement(child) && child->ns == node_->ns && (!child->ns || !child->ns->prefix))
    if (const ClassInfo* known = doc_->knownChildClass(info_, child->doc, child->name)) return *known;
  return findClassForChild(child);
}

const ClassInfo& BoundNode::findClassForChild(const xmlNode* child) const {
  // Every registration is in this element's namespace: a child outside it matches none.
  if (!isElement(child) || !sameNamespace(child, node_)) return kPlainNodeInfo;
  const bool unprefixed = !child->ns || !child->ns->prefix;
  // A registration can only match a name that starts as its local name or its prefix does: the
  // first letter passes over the others before their names are even measured.
  const char local = static_cast<char>(child->name[0]);
  const char prefix = unprefixed ? local : static_cast<char>(child->ns->prefix[0]);
  const ClassInfo* found = &kPlainNodeInfo;
  for (unsigned i = 0; i < info_->registrationCount; ++i) {
    const Registration& r = info_->registrations[i];
    if (r.name[0] != local && r.name[0] != prefix) continue;
    if (nameMatches(child, r.name)) {
      found = r.type;
      break;
    }
  }
  if (unprefixed) doc_->rememberChildClass(info_, child, found);
  return *found;
}

}  // namespace xml::bind
