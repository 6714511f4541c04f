/*
 * Binds C++ objects to the nodes of an XML tree on demand. Text is held unparsed until activation;
 * after that objectFor picks a node's class from its parent's object or, at the root, from the
 * registered bindings. Once a node's _private field points to its object, later requests return
 * that one. Objects live in arenas and detached nodes in a list, and releaseObjects has to end
 * both before the tree goes.
 */
#include "platform/xml/bind/BoundDocument.h"

#include "platform/xml/bind/Matching.h"
#include "platform/xml/bind/NodeCollection.h"

#include <libxml/dict.h>

#include <cstdint>

namespace xml::bind {

using namespace detail;

BoundDocument::BoundDocument() = default;

BoundDocument::BoundDocument(std::string_view xmlText) { setXml(xmlText); }

BoundDocument::~BoundDocument() { releaseObjects(); }

void BoundDocument::setXml(std::string_view xmlText) {
  setActive(false);
  text_ = std::string(xmlText);
}

std::string BoundDocument::xml() const { return active_ ? dom_.saveXml() : text_; }

void BoundDocument::setActive(bool on) {
  if (on == active_) return;
  if (on) {
    // An empty text makes an empty document, as a fresh component has.
    if (text_.empty()) {
      dom_.clear();
    } else {
      dom_.loadXml(text_, parseOptions_);
    }
    // Set only after loading, so a parse error thrown by loadXml leaves the document inactive.
    active_ = true;
  } else {
    // Must precede clear(): it walks the tree to reset _private, and xmlFreeNode consults the
    // document's dictionary for each detached node.
    releaseObjects();
    dom_.clear();
    active_ = false;
  }
}

BoundNode& BoundDocument::getDocBinding(std::string_view rootName, const ClassInfo& rootClass,
                                        std::string_view nsUri) {
  bool replaced = false;
  for (Binding& b : bindings_) {
    if (b.name == rootName && b.nsUri == nsUri) {
      b.type = &rootClass;
      replaced = true;
    }
  }
  if (!replaced) bindings_.push_back({std::string(rootName), std::string(nsUri), &rootClass});
  // Existing objects were made under the old bindings, so they are destroyed and made anew;
  // references handed out earlier end here.
  if (active_) releaseObjects(); else setActive(true);
  // A root that is already there is kept whatever its name, and its class then follows from
  // classForDocumentElement.
  if (!dom_.documentElement()) dom_.createDocumentElement(rootName, nsUri);
  return objectFor(dom_.documentElement().raw());
}

BoundNode* BoundDocument::documentElement() {
  if (!active_) setActive(true);
  xml::Node root = dom_.documentElement();
  return root ? &objectFor(root.raw()) : nullptr;
}

const ClassInfo& BoundDocument::classForDocumentElement(const xmlNode* element) const {
  for (const Binding& b : bindings_)
    if (nameMatches(element, b.name) && sameNamespace(element, b.nsUri)) return *b.type;
  return kPlainNodeInfo;
}

BoundNode& BoundDocument::objectFor(xmlNode* node) {
  if (node->_private) return *static_cast<BoundNode*>(node->_private);
  const ClassInfo* info = &kPlainNodeInfo;
  xmlNode* parent = node->parent;
  if (parent && parent->type == XML_ELEMENT_NODE) {
    // Recursion climbs until it meets an ancestor that has an object, so asking for a deep node
    // first creates the objects of the ancestors above it.
    info = &objectFor(parent).classForChild(node);
  } else if (parent && node->type == XML_ELEMENT_NODE && parent == reinterpret_cast<xmlNode*>(node->doc) &&
             xmlDocGetRootElement(node->doc) == node) {
    info = &classForDocumentElement(node);
  }
  return objectFor(node, *info);
}

namespace {
constexpr std::size_t kSlotsPerBlock = 512;
}  // namespace

// Call this only when the current block is full, since destroyAll takes every block but the last
// as filled. With 600 objects it destroys 512 in the first block and 88 in the second, where next
// marks the end.
void BoundDocument::ObjectArena::grow() {
  // The extra kObjectAlignment bytes leave std::align room to move the first slot up to an aligned
  // address.
  auto memory = std::make_unique_for_overwrite<std::byte[]>(kSlotsPerBlock * slot + kObjectAlignment);
  void* first = memory.get();
  std::size_t room = kSlotsPerBlock * slot + kObjectAlignment;
  std::align(kObjectAlignment, kSlotsPerBlock * slot, first, room);
  blocks.push_back({std::move(memory), static_cast<std::byte*>(first)});
  next = blocks.back().first;
  end = next + kSlotsPerBlock * slot;
}

void BoundDocument::ObjectArena::destroyAll() {
  for (auto& block : blocks) {
    std::byte* last = &block == &blocks.back() ? next : block.first + kSlotsPerBlock * slot;
    for (std::byte* p = block.first; p != last; p += slot) std::launder(reinterpret_cast<BoundNode*>(p))->~BoundNode();
  }
  blocks.clear();
  next = end = nullptr;
}


void BoundDocument::lookUpsFor(const xmlDoc* doc) const {
  childClasses_.fill({});
  internedNames_.fill({});
  lookUpsDoc_ = doc;
}

void BoundDocument::rememberChildClass(const ClassInfo* parent, const xmlNode* child, const ClassInfo* type) const {
  // A name outside the dictionary is freed with its node, and its address may come back holding
  // another name; a dictionary's names stay where they are until the document goes.
  if (!child->doc || !child->doc->dict || xmlDictOwns(child->doc->dict, child->name) != 1) return;
  if (child->doc != lookUpsDoc_) lookUpsFor(child->doc);
  // Overwrites whatever shared the slot; the parent and name stored beside the type tell whose
  // entry it is.
  childClasses_[lookUpSlot(parent, child->name)] = {parent, child->name, type};
}

const xmlChar* BoundDocument::lookUpInternedName(const xmlNode* in, const MemberInfo& member) const {
  if (in->doc != lookUpsDoc_) {
    if (!in->doc || !in->doc->dict) return nullptr;
    lookUpsFor(in->doc);
  }
  InternedName& e = internedNames_[lookUpSlot(&member, nullptr)];
  // A name the dictionary lacks may enter it with the next element made: only a found one is kept.
  const xmlChar* found = xmlDictExists(in->doc->dict, BAD_CAST member.name, -1);
  if (found) e = {&member, found};
  return found;
}

void BoundDocument::detach(xmlNode* node) {
  // Has to come before unlinking, which sets node->parent to null.
  if (node->parent) childrenChanged(node->parent);
  xmlUnlinkNode(node);
  // The node stays allocated until releaseObjects, as an object bound to it may still be in use.
  detached_.push_back(node);
}

namespace {
void clearPrivate(xmlNode* n) {
  while (n) {
    n->_private = nullptr;
    // Recurses only into children and loops over siblings, so stack use grows with nesting depth
    // and not with the number of siblings.
    if (n->type == XML_ELEMENT_NODE && n->children) clearPrivate(n->children);
    n = n->next;
  }
}
}  // namespace

void BoundDocument::releaseObjects() {
  for (xmlNode* n : detached_) xmlFreeNode(n);
  detached_.clear();
  // Without this, objectFor would return a destroyed object for a node that stays in the tree.
  if (dom_.active()) clearPrivate(dom_.raw()->children);
  elements_.destroyAll();
  collections_.destroyAll();
  // The next tree may be parsed with a new dictionary at the addresses of this one's.
  lookUpsFor(nullptr);
}

}  // namespace xml::bind
