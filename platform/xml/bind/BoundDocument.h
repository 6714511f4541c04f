#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/bind/BoundNode.h"

#include <deque>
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
  struct Binding {
    std::string name;
    std::string nsUri;
    const ClassInfo* type;
  };
  void releaseObjects();
  const ClassInfo& classForDocumentElement(const _xmlNode* element) const;

  xml::Document dom_;
  std::string text_;
  bool active_ = false;
  bool autoCreate_ = true;
  xml::ParseOptions parseOptions_;
  std::vector<Binding> bindings_;
  std::deque<std::unique_ptr<BoundNode>> objects_;
  std::vector<_xmlNode*> detached_;
};

}  // namespace xml::bind
