#include "platform/xml/bind/NodeCollection.h"

#include "platform/xml/bind/BindErrors.h"
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/Matching.h"

#include <libxml/dict.h>

#include <cstring>

namespace xml::bind {

using namespace detail;

bool NodeCollection::isItem(const xmlNode* child, const xmlChar* interned) const {
  if (!isElement(child)) return false;
  const xmlNode* owner = rawNode();
  if (child->name != interned && std::strcmp(reinterpret_cast<const char*>(child->name), classInfo().itemName) != 0)
    return false;
  if (!sameNamespace(child, owner)) return false;
  const ClassInfo* itemClass = classInfo().itemClass;
  if (!itemClass) return true;
  if (child->_private) return &static_cast<const BoundNode*>(child->_private)->classInfo() == itemClass;
  return &owner_->classForChild(child) == itemClass;
}

const std::vector<xmlNode*>& NodeCollection::items() const {
  const unsigned long changes = ownerDocument().dom().changes();
  if (!cached_ || cachedAt_ != changes) {
    items_.clear();
    // The items of a parsed tree carry the dictionary's copy of their name: most are told by its
    // address.
    const xmlDoc* doc = rawNode()->doc;
    const xmlChar* interned =
        doc && doc->dict ? xmlDictExists(doc->dict, BAD_CAST classInfo().itemName, -1) : nullptr;
    // An item named by that very address, unprefixed and in the owner's namespace, binds to the
    // class its name binds to under the owner: looked up for the first, it holds for the others.
    const xmlNode* owner = rawNode();
    const bool plainOwner = !owner->ns || !owner->ns->prefix;
    const ClassInfo* itemClass = classInfo().itemClass;
    int plainItems = -1;  // unknown yet; then 1 when such a child is an item, 0 when not
    // An item is read from its children: they are fetched while the walk goes on, rather than one
    // after another as the items are read (a parsed tree's items lie far apart, each child beside
    // its item).
    auto listed = [&](xmlNode* item) {
      items_.push_back(item);
      __builtin_prefetch(item->children);
    };
    for (xmlNode* c = owner->children; c; c = c->next) {
      if (!isElement(c)) continue;
      if (interned && c->name == interned && c->ns == owner->ns && plainOwner && !c->_private) {
        if (plainItems < 0) plainItems = !itemClass || &owner_->classForChild(c) == itemClass ? 1 : 0;
        if (plainItems) listed(c);
      } else if (isItem(c, interned)) {
        listed(c);
      }
    }
    cached_ = true;
    cachedAt_ = changes;
  }
  return items_;
}

xmlNode* NodeCollection::itemNode(int index) const {
  const std::vector<xmlNode*>& all = items();
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) throw ListIndexError(index);
  return all[static_cast<std::size_t>(index)];
}

int NodeCollection::count() const { return static_cast<int>(items().size()); }

BoundNode& NodeCollection::nodeAt(int index) const {
  // An item was found to bind to the item class when the list was walked, so its class is known.
  const ClassInfo* itemClass = classInfo().itemClass;
  xmlNode* item = itemNode(index);
  return itemClass ? ownerDocument().objectFor(item, *itemClass) : ownerDocument().objectFor(item);
}

void NodeCollection::clear() {
  for (xmlNode* c = rawNode()->children; c;) {
    xmlNode* next = c->next;
    if (isItem(c)) ownerDocument().detach(c);
    c = next;
  }
}

void NodeCollection::deleteAt(int index) { ownerDocument().detach(itemNode(index)); }

int NodeCollection::remove(BoundNode& item) {
  int i = 0;
  for (xmlNode* c = rawNode()->children; c; c = c->next) {
    if (!isItem(c)) continue;
    if (c == item.rawNode()) {
      ownerDocument().detach(c);
      return i;
    }
    ++i;
  }
  return -1;
}

BoundNode& NodeCollection::newItem(int position) {
  xmlNode* owner = rawNode();
  xmlNode* made = xmlNewDocNode(owner->doc, owner->ns, BAD_CAST classInfo().itemName, nullptr);
  xmlNode* before = nullptr;
  if (position >= 0) {
    before = owner->children;
    for (int i = 0; before && i < position; ++i) before = before->next;
  }
  if (before) insertBefore(before, made); else appendChild(owner, made);
  return ownerDocument().objectFor(made);
}

BoundNode& NodeCollection::addItem() { return newItem(-1); }

BoundNode& NodeCollection::insertItem(int index) { return newItem(index < 0 ? -1 : index); }

BoundNode& NodeCollection::addTextItem(std::string_view text) {
  BoundNode& made = newItem(-1);
  made.setText(text);
  return made;
}

BoundNode& NodeCollection::insertTextItem(int index, std::string_view text) {
  BoundNode& made = newItem(index < 0 ? -1 : index);
  made.setText(text);
  return made;
}

std::string NodeCollection::textItemAt(int index) const { return nodeAt(index).text(); }

}  // namespace xml::bind
