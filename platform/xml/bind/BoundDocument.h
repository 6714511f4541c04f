#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/bind/BoundNode.h"
#include "platform/xml/bind/NodeCollection.h"

#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml::bind {

// The XML document component the bindings read through: it holds the text, parses it safely on
// activation, keeps the binding of the document element and owns every node object.
//
//   xml::bind::BoundDocument doc;
//   doc.setXml(text);                        // parsed when bound (or setActive(true))
//   auto& proc = nfe400::BindNfeProc400(doc);
class BoundDocument {
public:
  BoundDocument();
  explicit BoundDocument(std::string_view xmlText);
  ~BoundDocument();
  BoundDocument(const BoundDocument&) = delete;
  BoundDocument& operator=(const BoundDocument&) = delete;

  // Sets the text and deactivates the document; the text is parsed on activation.
  void setXml(std::string_view xmlText);
  // Active: the tree as text (with whatever reads created); otherwise the text last set.
  std::string xml() const;
  bool active() const { return active_; }
  void setActive(bool on);

  // On by default, as in the documents the module reads suppliers' XML with.
  bool nodeAutoCreate() const { return autoCreate_; }
  void setNodeAutoCreate(bool on) { autoCreate_ = on; }
  xml::ParseOptions& parseOptions() { return parseOptions_; }

  // Binds the document element named rootName in nsUri to rootClass and returns the document
  // element's object, a plain node when it does not match. Drops the objects of any earlier
  // binding; activates the document; creates the element when the document has none.
  BoundNode& getDocBinding(std::string_view rootName, const ClassInfo& rootClass, std::string_view nsUri);
  BoundNode* documentElement();

  xml::Document& dom() { return dom_; }
  BoundNode& objectFor(_xmlNode* node);
  // As objectFor, for a node whose class the caller has already found by the same rules.
  BoundNode& objectFor(_xmlNode* node, const ClassInfo& known);
  // Takes a node out of the tree; it stays allocated, with its object, until the objects go.
  void detach(_xmlNode* node);

private:
  friend class BoundNode;
  struct Binding {
    std::string name;
    std::string nsUri;
    const ClassInfo* type;
  };
  void releaseObjects();
  const ClassInfo& classForDocumentElement(const _xmlNode* element) const;
  // Constructs an object of class info in the next free slot (not yet attached to a node).
  BoundNode& makeObject(const ClassInfo& info) {
    ObjectArena& in = info.kind == ClassKind::List || info.kind == ClassKind::ListElement ? collections_ : elements_;
    if (in.next == in.end) in.grow();
    BoundNode* made = info.create(in.next);
    in.next += in.slot;
    return *made;
  }
  // The class a child element of an element of class parent binds to by its local name alone
  // (the child has no prefix), as found before for the same name; null when not found yet. Only
  // names the parser's dictionary holds are kept: such a name has one address for the document's
  // life, so its address names it.
  const ClassInfo* knownChildClass(const ClassInfo* parent, const _xmlDoc* doc, const unsigned char* name) const {
    if (doc != lookUpsDoc_) return nullptr;
    const ChildClass& c = childClasses_[lookUpSlot(parent, name)];
    return c.parent == parent && c.name == name ? c.type : nullptr;
  }
  void rememberChildClass(const ClassInfo* parent, const _xmlNode* child, const ClassInfo* type) const;
  // A member's element name as the dictionary of the document of a node holds it, or null when it
  // holds none: children named so carry that very address, which spares comparing their names.
  const unsigned char* internedName(const _xmlDoc* doc, const _xmlNode* in, const MemberInfo& member) const {
    if (doc == lookUpsDoc_) {
      const InternedName& e = internedNames_[lookUpSlot(&member, nullptr)];
      if (e.member == &member) return e.name;
    }
    return lookUpInternedName(in, member);
  }
  const unsigned char* lookUpInternedName(const _xmlNode* in, const MemberInfo& member) const;
  static std::size_t lookUpSlot(const void* owner, const unsigned char* name) {
    const auto key = reinterpret_cast<std::uintptr_t>(name) ^ (reinterpret_cast<std::uintptr_t>(owner) << 7);
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 56);
  }
  // Both look-ups hold for one parsed tree: a new one starts them empty.
  void lookUpsFor(const _xmlDoc* doc) const;

  xml::Document dom_;
  std::string text_;
  bool active_ = false;
  bool autoCreate_ = true;
  xml::ParseOptions parseOptions_;
  std::vector<Binding> bindings_;
  // Node objects of one size, in blocks of slots, in the order they were made.
  struct ObjectArena {
    std::size_t slot;
    struct Block {
      std::unique_ptr<std::byte[]> memory;
      std::byte* first;  // memory's first address on a line of kObjectAlignment bytes
    };
    std::vector<Block> blocks;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    void grow();
    void destroyAll();
  };
  ObjectArena elements_{kElementStorage, {}};
  ObjectArena collections_{kCollectionStorage, {}};
  std::vector<_xmlNode*> detached_;
  struct ChildClass {
    const ClassInfo* parent;
    const unsigned char* name;
    const ClassInfo* type;
  };
  struct InternedName {
    const MemberInfo* member;
    const unsigned char* name;
  };
  mutable std::array<ChildClass, 256> childClasses_{};
  mutable std::array<InternedName, 256> internedNames_{};
  mutable const _xmlDoc* lookUpsDoc_ = nullptr;
};

// Inline: a walk over many items makes an object for each.
inline BoundNode& BoundDocument::objectFor(_xmlNode* node, const ClassInfo& known) {
  if (node->_private) return *static_cast<BoundNode*>(node->_private);
  BoundNode& made = makeObject(known);
  made.attach(this, node, &known);
  made.afterConstruction();
  node->_private = &made;
  return made;
}

// Inline as well: a list read by index in a loop takes its items where its walk left them, each
// one's object made once.
inline BoundNode& NodeCollection::itemAt(int index) const {
  if (cached_ && cachedAt_ == doc_->dom().changes() && index >= 0 && static_cast<std::size_t>(index) < items_.size()) {
    _xmlNode* item = items_[static_cast<std::size_t>(index)];
    if (item->_private) return *static_cast<BoundNode*>(item->_private);
    if (const ClassInfo* itemClass = classInfo().itemClass) return doc_->objectFor(item, *itemClass);
  }
  return nodeAt(index);
}

}  // namespace xml::bind
