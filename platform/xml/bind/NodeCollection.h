#pragma once

#include "platform/xml/bind/BoundNode.h"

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
  BoundNode& itemAt(int index) const;
  BoundNode& addTextItem(std::string_view text);
  BoundNode& insertTextItem(int index, std::string_view text);
  std::string textItemAt(int index) const;

  const char* itemName() const { return classInfo().itemName; }

private:
  friend class BoundNode;
  bool isItem(const _xmlNode* child) const;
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

}  // namespace xml::bind
