// XML documents over libxml2, parsed safely.
//
//   xml::Document doc;
//   doc.loadXml(text);                       // throws xml::ParseError (reason, line, text near it)
//   xml::Node root = doc.documentElement();
//   for (xml::Node c = root.firstChild(); c; c = c.nextSibling())
//     if (c.isElement() && c.localName() == "Body") ...
//   xml::Node item = root.appendElement("item", root.namespaceUri());
//   item.setText("12.50");
//   item.setAttribute("versao", "4.00");
//   std::string out = doc.saveXml();
//
// The parser never loads a DTD, never expands an entity and never touches the network: a document
// that declares entities is refused, and so is one that uses an undeclared namespace prefix, one
// nested deeper than ParseOptions::maxDepth, one longer than maxDocumentBytes and one with an
// element of more than maxAttributes attributes. Whitespace and CDATA sections are kept as the
// document holds them.
//
// The builders (setText, setAttribute, append*) refuse with xml::Error what XML cannot carry
// (control characters, malformed UTF-8, "--" in a comment, "]]>" in CDATA, a name that is none),
// so saveXml never writes a document this parser would refuse.
#pragma once

#include "platform/xml/Node.h"
#include "platform/xml/ParseError.h"

#include <cstddef>
#include <string>
#include <string_view>

struct _xmlDoc;

namespace xml {

struct ParseOptions {
  // Deepest element nesting accepted; fiscal documents stay well under 30.
  int maxDepth = 256;
  // Most attributes one element may carry; libxml2 takes quadratic time over very many.
  int maxAttributes = 1000;
  // Longest text accepted, checked before parsing starts; an NF-e of 990 items is about 2 MB.
  std::size_t maxDocumentBytes = 64u * 1024 * 1024;
  // Blank text between elements is kept unless this is false.
  bool preserveWhiteSpace = true;
};

class Document {
public:
  Document();
  explicit Document(std::string_view text, ParseOptions options = {});
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Replaces the tree with the parsed text. On a parse error the previous tree is kept.
  void loadXml(std::string_view text, ParseOptions options = {});
  // The document as text, with the XML declaration, UTF-8.
  std::string saveXml() const;
  // Drops the tree; the document is empty (inactive) afterwards.
  void clear();

  // True once a tree exists (parsed or built).
  bool active() const { return doc_ != nullptr; }
  // The document element, or a null node.
  Node documentElement() const;
  // Makes a document element (replacing any) named name in namespace nsUri ("" for none).
  Node createDocumentElement(std::string_view name, std::string_view nsUri);

  // Reads of absent children and attributes by name create them (see the binding layer).
  bool nodeAutoCreate() const { return nodeAutoCreate_; }
  void setNodeAutoCreate(bool on) { nodeAutoCreate_ = on; }

  // Each new tree gets a new number, so caches tied to a tree can tell it was replaced.
  unsigned long generation() const { return generation_; }
  // Counts the changes made through Node to any element's children (appends, inserts, removals,
  // setText), so caches of child positions can tell that they are stale.
  unsigned long changes() const { return changes_; }

  _xmlDoc* raw() const { return doc_; }

private:
  void ensureDoc();
  void freeDoc();

  _xmlDoc* doc_ = nullptr;
  bool nodeAutoCreate_ = true;
  unsigned long generation_ = 0;
  // The tree's _private points here, which is how Node reaches it.
  unsigned long changes_ = 0;
};

}  // namespace xml
