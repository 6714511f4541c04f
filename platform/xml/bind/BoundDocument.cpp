#include "platform/xml/bind/BoundDocument.h"

#include "platform/xml/bind/Matching.h"
#include "platform/xml/bind/NodeCollection.h"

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
    active_ = true;
  } else {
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
  if (active_) releaseObjects(); else setActive(true);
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
    info = &objectFor(parent).classForChild(node);
  } else if (parent && node->type == XML_ELEMENT_NODE && parent == reinterpret_cast<xmlNode*>(node->doc) &&
             xmlDocGetRootElement(node->doc) == node) {
    info = &classForDocumentElement(node);
  }
  return objectFor(node, *info);
}

BoundNode& BoundDocument::objectFor(xmlNode* node, const ClassInfo& known) {
  if (node->_private) return *static_cast<BoundNode*>(node->_private);
  const ClassInfo* info = &known;
  std::unique_ptr<BoundNode> made(info->create());
  made->attach(this, node, info);
  made->afterConstruction();
  node->_private = made.get();
  objects_.push_back(std::move(made));
  return *objects_.back();
}

void BoundDocument::detach(xmlNode* node) {
  if (node->parent) childrenChanged(node->parent);
  xmlUnlinkNode(node);
  detached_.push_back(node);
}

namespace {
void clearPrivate(xmlNode* n) {
  while (n) {
    n->_private = nullptr;
    if (n->type == XML_ELEMENT_NODE && n->children) clearPrivate(n->children);
    n = n->next;
  }
}
}  // namespace

void BoundDocument::releaseObjects() {
  for (xmlNode* n : detached_) xmlFreeNode(n);
  detached_.clear();
  if (dom_.active()) clearPrivate(dom_.raw()->children);
  objects_.clear();
}

}  // namespace xml::bind
