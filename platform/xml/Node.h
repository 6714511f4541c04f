#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace xml {

enum class NodeType { Element, Text, CData, Comment, ProcessingInstruction, EntityReference, Other };

struct Attribute {
  std::string name;       // qualified, as written
  std::string localName;
  std::string namespaceUri;
  std::string value;
};

// A handle on one node of a Document's tree. It does not own the node: it stays valid while the node
// is in the tree and the tree is not replaced. A default-constructed Node is null (false).
class Node {
public:
  Node() = default;
  explicit Node(_xmlNode* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const Node& other) const { return node_ == other.node_; }
  _xmlNode* raw() const { return node_; }

  NodeType type() const;
  bool isElement() const { return node_ && type() == NodeType::Element; }
  bool isText() const;  // text or CDATA

  // Qualified name (prefix:local) of an element; "#text", "#cdata-section", "#comment" otherwise.
  std::string name() const;
  std::string localName() const;
  std::string prefix() const;
  std::string namespaceUri() const;

  // Element: concatenated text of its descendants; text, CDATA, comment: its content.
  std::string text() const;
  // Replaces the content by one text node (an element's children are dropped).
  void setText(std::string_view text);

  Node parent() const;  // null for the document element
  Node firstChild() const;
  Node lastChild() const;
  Node nextSibling() const;
  Node previousSibling() const;
  std::size_t childCount() const;
  Node child(std::size_t index) const;  // null beyond the last
  std::vector<Node> children() const;   // every child node in document order, text included
  // First child element whose local name is localName in namespace nsUri ("" = no namespace).
  Node firstElement(std::string_view localName, std::string_view nsUri) const;
  // Position among the parent's children, or -1 without a parent.
  int indexInParent() const;

  // Attributes. Names are qualified names or local names, matched in any namespace.
  std::vector<Attribute> attributes() const;
  std::optional<std::string> attribute(std::string_view name) const;
  bool hasAttribute(std::string_view name) const { return attribute(name).has_value(); }
  void setAttribute(std::string_view name, std::string_view value);
  void removeAttribute(std::string_view name);

  // A new element named name ("local" or "prefix:local") in namespace nsUri, appended after the last
  // child or inserted at a child position (past the end appends). An in-scope declaration of nsUri
  // is reused; otherwise the new element declares it.
  Node appendElement(std::string_view name, std::string_view nsUri);
  Node insertElement(std::size_t index, std::string_view name, std::string_view nsUri);
  Node appendText(std::string_view text);
  Node appendCData(std::string_view text);
  Node appendComment(std::string_view text);
  // Detaches the node from its tree and frees it; the handle is null afterwards.
  void remove();

  // The namespace declared for prefix ("" = the default namespace) in scope here, if any.
  std::optional<std::string> lookupNamespace(std::string_view prefix) const;
  // The prefix in scope for nsUri ("" for a default declaration), if any.
  std::optional<std::string> lookupPrefix(std::string_view nsUri) const;
  // Declares prefix (or the default namespace when empty) on this element.
  void declareNamespace(std::string_view prefix, std::string_view nsUri);

  // The node as XML text, without declaration.
  std::string serialize() const;

private:
  Node insertNew(_xmlNode* created, std::size_t index, bool append);
  _xmlNode* node_ = nullptr;
};

}  // namespace xml
