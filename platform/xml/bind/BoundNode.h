#pragma once

#include "platform/xml/Node.h"
#include "platform/xml/bind/ClassInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace xml::bind {

class BoundDocument;
class NodeCollection;

namespace detail {
void childrenChanged(_xmlNode* parent);
}

// The object that stands for one node of a bound document. Element classes generated from the
// layouts derive from it and add accessors; every value is read from the tree at each call.
// Objects belong to their BoundDocument and live until it is bound again, reloaded or destroyed.
// Change the tree through these objects: they keep removed nodes alive, whereas removing a node
// through the plain DOM (xml::Node::remove, setText) frees it under any object bound to it.
class BoundNode {
public:
  BoundNode() = default;
  virtual ~BoundNode();
  BoundNode(const BoundNode&) = delete;
  BoundNode& operator=(const BoundNode&) = delete;

  const ClassInfo& classInfo() const { return *info_; }
  BoundDocument& ownerDocument() const { return *doc_; }
  // The DOM node underneath (for a list object: its parent's element).
  xml::Node dom() const { return xml::Node(node_); }

  // Generic node operations.
  std::string nodeName() const { return dom().name(); }
  std::string localName() const { return dom().localName(); }
  std::string namespaceURI() const { return dom().namespaceUri(); }
  xml::NodeType nodeType() const { return dom().type(); }
  // An element's text is its only child when that child is text or CDATA; an element without
  // children gets an empty text node. Anything else fails with NotSingleTextNode.
  std::string text();
  void setText(std::string_view text);
  BoundNode* parentNode() const;
  BoundNode* nextSibling() const;
  BoundNode* previousSibling() const;
  bool hasChildNodes() const;
  std::size_t childCount() const;
  BoundNode& childAt(std::size_t index) const;  // every child node, text included
  // First child element in this element's namespace named name (qualified or local), or null.
  BoundNode* findChild(std::string_view name) const;
  // As findChild, appending the element when absent and auto-creation is on; else NodeNotFound.
  BoundNode& child(std::string_view name);
  std::size_t attributeCount() const;
  std::vector<xml::Attribute> attributes() const { return dom().attributes(); }
  // An attribute's text by qualified or local name; absent: created empty when auto-creation is
  // on, else NodeNotFound.
  std::string attribute(std::string_view name);
  void setAttribute(std::string_view name, std::string_view value);

  // Members by their index in classInfo().members: what the generated accessors call.
  std::string leafText(int member);
  void setLeafText(int member, std::string_view text);
  std::string attributeText(int member);
  void setAttributeText(int member, std::string_view text);
  BoundNode& childNode(int member);
  NodeCollection& listAt(int member) const;

  // The class that a child element of this one binds to (first matching registration).
  const ClassInfo& classForChild(const _xmlNode* child) const;

protected:
  _xmlNode* rawNode() const { return node_; }

private:
  friend class BoundDocument;
  friend class NodeCollection;
  friend void detail::childrenChanged(_xmlNode* parent);
  void attach(BoundDocument* doc, _xmlNode* node, const ClassInfo* info);
  void afterConstruction();
  // This element's children changed: its collections must find their items again.
  void forgetItemPositions();
  _xmlNode* findElement(std::string_view name) const;
  _xmlNode* elementOrCreate(std::string_view name);
  // A member's element: found as elementOrCreate finds it, comparing names by address first.
  // plain, when given, is set when the element was told by its name's address: unprefixed, in
  // this element's namespace, named exactly as the member.
  _xmlNode* memberElement(const MemberInfo& member, bool* plain = nullptr);
  _xmlNode* otherMemberElement(const MemberInfo& member);  // past the look by address
  _xmlNode* createElement(std::string_view name);
  const ClassInfo& findClassForChild(const _xmlNode* child) const;
  static std::string textOf(_xmlNode* element);

  BoundDocument* doc_ = nullptr;
  _xmlNode* node_ = nullptr;
  const ClassInfo* info_ = &kPlainNodeInfo;
  // By list slot, each made at its first use; the document owns them as it owns this object.
  mutable std::vector<NodeCollection*> lists_;
};

// Rule of the casts: a node is its class and nothing else.
template <class T>
T& as(BoundNode& node);

template <class T>
T* asOrNull(BoundNode* node) {
  return node && &node->classInfo() == &T::info ? static_cast<T*>(node) : nullptr;
}

}  // namespace xml::bind

#include "platform/xml/bind/BindErrors.h"

namespace xml::bind {
template <class T>
T& as(BoundNode& node) {
  if (&node.classInfo() != &T::info) throw InterfaceNotSupported();
  return static_cast<T&>(node);
}
}  // namespace xml::bind
