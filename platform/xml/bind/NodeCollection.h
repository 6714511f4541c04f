#pragma once

#include "platform/xml/bind/BoundNode.h"

#include <cstddef>
#include <vector>

namespace xml::bind {

// The items of a repeated child: the owner element's children named after the item and bound to
// the item class, in document order. A list object is a view on its parent's children; a list
// element's items are its own children. The view follows every change: it remembers where its
// items are, so that reading them by index in a loop stays linear, until the owner's children
// change (through the binding objects or through xml::Node).
class NodeCollection : public BoundNode {
public:
  int count() const;
  BoundNode& nodeAt(int index) const;  // the item as a plain node
  void clear();
  void deleteAt(int index);
  int remove(BoundNode& item);  // the item's former index, or -1

  // Item operations the generated list classes expose with their item type.
  BoundNode& addItem();
  BoundNode& insertItem(int index);  // index counts every child of the owner; past the end appends
  inline BoundNode& itemAt(int index) const;
  BoundNode& addTextItem(std::string_view text);
  BoundNode& insertTextItem(int index, std::string_view text);
  std::string textItemAt(int index) const;

  const char* itemName() const { return classInfo().itemName; }

private:
  friend class BoundNode;
  // interned: the item name as the document's dictionary holds it, when the caller has it.
  bool isItem(const _xmlNode* child, const unsigned char* interned = nullptr) const;
  _xmlNode* itemNode(int index) const;
  const std::vector<_xmlNode*>& items() const;
  BoundNode& newItem(int position);
  // The element whose registrations bind the items: the parent of a list object, or the list
  // element itself.
  const BoundNode* owner_ = nullptr;
  // The items in document order, valid while cached_ holds and the tree's change count is the one
  // they were found at.
  mutable std::vector<_xmlNode*> items_;
  mutable bool cached_ = false;
  mutable unsigned long cachedAt_ = 0;
};

// Every object is attached as it is made: inline, as a walk over many items makes one for each.
inline void BoundNode::attach(BoundDocument* doc, _xmlNode* node, const ClassInfo* info) {
  doc_ = doc;
  node_ = node;
  info_ = info;
}

inline void BoundNode::afterConstruction() {
  if (info_->kind == ClassKind::ListElement) static_cast<NodeCollection*>(this)->owner_ = this;
}

// The room a document gives each node object. Every bound class is a BoundNode or a NodeCollection
// and adds no data of its own (the generator checks it): lists and list elements take the second
// size, every other class the first. Whole cache lines: reading an object touches one line, not two.
inline constexpr std::size_t kObjectAlignment = 64;
inline constexpr std::size_t kElementStorage =
    (sizeof(BoundNode) + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;
inline constexpr std::size_t kCollectionStorage =
    (sizeof(NodeCollection) + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;

}  // namespace xml::bind

// itemAt's definition needs the document class.
#include "platform/xml/bind/BoundDocument.h"
