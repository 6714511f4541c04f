#pragma once

// Name and namespace comparisons of the binding rules, on libxml2 nodes.

#include <libxml/tree.h>

#include <cstring>
#include <string_view>
#include <strings.h>

namespace xml::bind::detail {

inline const xmlChar* nsOf(const xmlNode* n) { return n && n->ns ? n->ns->href : nullptr; }

// Namespace URIs compare without regard to case; no namespace equals only no namespace.
inline bool sameNamespace(const xmlNode* a, const xmlNode* b) {
  if (a->ns == b->ns) return true;
  const xmlChar* x = nsOf(a);
  const xmlChar* y = nsOf(b);
  if (!x || !*x) return !y || !*y;
  if (!y) return false;
  return strcasecmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y)) == 0;
}

inline bool sameNamespace(const xmlNode* a, std::string_view uri) {
  const xmlChar* x = nsOf(a);
  std::string_view have = x ? reinterpret_cast<const char*>(x) : "";
  return have.size() == uri.size() && strncasecmp(have.data(), uri.data(), uri.size()) == 0;
}

// An element's qualified name (prefix:local) or its local name equals name, exactly.
inline bool nameMatches(const xmlNode* n, std::string_view name) {
  // The local name is compared as it is read, without measuring it first: a search over an
  // element's children meets mostly names that differ at their first letter.
  const char* local = reinterpret_cast<const char*>(n->name);
  std::size_t i = 0;
  while (i < name.size() && local[i] == name[i] && local[i] != '\0') ++i;
  if (i == name.size() && local[i] == '\0') return true;
  if (!n->ns || !n->ns->prefix) return false;
  std::string_view prefix = reinterpret_cast<const char*>(n->ns->prefix);
  const std::string_view localName = local;
  return name.size() == prefix.size() + 1 + localName.size() && name.substr(0, prefix.size()) == prefix &&
         name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == localName;
}

inline bool isElement(const xmlNode* n) { return n->type == XML_ELEMENT_NODE; }

inline bool isTextual(const xmlNode* n) {
  return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
}

// Drops what the collections over parent's children remember of their item positions; every
// change to the children that goes through the binding layer calls it.
void childrenChanged(xmlNode* parent);

// Links a new node after the last child without merging text nodes (the callers count them).
inline void appendChild(xmlNode* parent, xmlNode* child) {
  childrenChanged(parent);
  child->parent = parent;
  child->doc = parent->doc;
  child->prev = parent->last;
  child->next = nullptr;
  if (parent->last) parent->last->next = child; else parent->children = child;
  parent->last = child;
}

inline void insertBefore(xmlNode* before, xmlNode* child) {
  xmlNode* parent = before->parent;
  childrenChanged(parent);
  child->parent = parent;
  child->doc = parent->doc;
  child->next = before;
  child->prev = before->prev;
  if (child->prev) child->prev->next = child; else parent->children = child;
  before->prev = child;
}

}  // namespace xml::bind::detail
