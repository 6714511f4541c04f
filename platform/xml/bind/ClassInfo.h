#pragma once

// The static description of a bound element class: which children it registers, which members it
// has and which lists it owns. Generated element classes are thin accessors over these tables.

namespace xml::bind {

class BoundNode;
struct ClassInfo;

enum class MemberKind : unsigned char { Attribute, Leaf, Node, List };

enum class ClassKind : unsigned char {
  Plain,        // a node that matched no registration
  Element,      // an element class
  List,         // a list object: a view of the repeated children of its parent
  ListElement,  // an element whose own children are its items
};

struct MemberInfo {
  MemberKind kind;
  const char* name;        // element or attribute name, case-sensitive
  const ClassInfo* type;   // Node: the child's class; List: the list class; otherwise null
  bool writable;           // Attribute and Leaf members have a write accessor
  short slot;              // List: index of the list object among the owner's lists
  // Node: the class that a child named exactly as the member, without a prefix and in the owner's
  // namespace, binds to (the owner's first registration of that name), as the generator found it;
  // null when not given, and the child's class is then looked up as any child's.
  const ClassInfo* bound = nullptr;
};

// One child registration: an element name (in the registering element's namespace) and its class.
struct Registration {
  const char* name;
  const ClassInfo* type;
};

struct ClassInfo {
  const char* name;           // TXMLIde
  const char* interfaceName;  // IXMLIde
  const char* interfaceId;    // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
  ClassKind kind;
  const MemberInfo* members;
  unsigned short memberCount;
  const Registration* registrations;  // in construction order
  unsigned short registrationCount;
  unsigned short listCount;           // list members, each made at its first use
  // List and ListElement: the item element name and class (null for text items).
  const char* itemName;
  const ClassInfo* itemClass;
  // Constructs the object in place, in storage its document hands out (kCollectionStorage bytes
  // for List and ListElement, kElementStorage for the others): a document makes an object for
  // every node it reads, so they come from blocks it owns rather than from a heap allocation each.
  BoundNode* (*create)(void* storage);
};

// The class of nodes that match no registration: generic node operations only.
extern const ClassInfo kPlainNodeInfo;

}  // namespace xml::bind
