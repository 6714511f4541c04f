// The safe XML reader and the five fiscal bindings over one document text.
//
// The text is parsed by the plain document and walked node by node, then bound by every binder and
// walked member by member through the class tables, first reading only what is there and then with
// absent members created on read. Whatever was parsed or built must read back: the written tree is
// parsed again. Only xml::Error (parse errors, the binding's own errors) may leave.
#include "fiscalxml/cte104.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe200.h"
#include "fiscalxml/nfe310.h"
#include "fiscalxml/nfe400.h"
#include "fuzz/FuzzInput.h"
#include "platform/xml/Document.h"
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/NodeCollection.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using Refuse = zvfuzz::Refusals<xml::Error>;

// Reads every node and attribute of a plain tree.
void walkDom(const xml::Node& node, std::size_t& budget) {
  if (!node || budget == 0) return;
  --budget;
  (void)node.name();
  (void)node.localName();
  (void)node.prefix();
  (void)node.namespaceUri();
  (void)node.indexInParent();
  if (!node.isElement()) {
    (void)node.text();
    return;
  }
  for (const auto& a : node.attributes()) (void)node.attribute(a.name);
  (void)node.lookupNamespace("");
  (void)node.lookupNamespace(node.prefix());
  for (xml::Node c = node.firstChild(); c && budget; c = c.nextSibling()) walkDom(c, budget);
}

// One member read at a time, so that an absent one (NodeNotFound) does not end the walk.
template <class Read>
void member(Read&& read) {
  try {
    read();
  } catch (const xml::Error&) {
  }
}

// Without auto-creation only the members present are read (an absent one would only throw
// NodeNotFound, at a cost that would slow the fuzzer tenfold); with it every member is read and so
// created.
void walkBound(xml::bind::BoundNode& node, bool create, int depth, std::size_t& budget) {
  if (depth > 40 || budget == 0) return;
  --budget;
  const xml::bind::ClassInfo& info = node.classInfo();
  const xml::Node dom = node.dom();
  for (int m = 0; m < info.memberCount && budget; ++m) {
    const xml::bind::MemberInfo& mi = info.members[m];
    const bool present = create || (mi.kind == xml::bind::MemberKind::Attribute ? dom.hasAttribute(mi.name)
                                                                                 : node.findChild(mi.name) != nullptr);
    switch (mi.kind) {
      case xml::bind::MemberKind::Attribute:
        if (present) member([&] { (void)node.attributeText(m); });
        break;
      case xml::bind::MemberKind::Leaf:
        if (present) member([&] { (void)node.leafText(m); });
        break;
      case xml::bind::MemberKind::Node:
        if (present) member([&] { walkBound(node.childNode(m), create, depth + 1, budget); });
        break;
      case xml::bind::MemberKind::List:
        member([&] {
          auto& list = node.listAt(m);
          const int n = std::min(list.count(), 32);
          for (int i = 0; i < n; ++i) {
            if (list.classInfo().itemClass)
              member([&] { walkBound(list.itemAt(i), create, depth + 1, budget); });
            else
              member([&] { (void)list.textItemAt(i); });
          }
          member([&] { (void)list.nodeAt(list.count()); });
        });
        break;
    }
  }
  // The generic view of the same node.
  if (node.childCount() <= 1) member([&] { (void)node.text(); });
  for (std::size_t i = 0; i < std::min<std::size_t>(node.childCount(), 64); ++i) (void)node.childAt(i).nodeName();
  (void)node.attributeCount();
}

// What the tree now holds must parse again.
void readsBack(const std::string& written) {
  try {
    xml::Document again(written);
  } catch (const xml::ParseError& e) {
    zvfuzz::expect(false, "a written tree reads back", e.what());
  }
}

template <class Bind>
void bindAndWalk(std::string_view text, Bind&& bind) {
  for (const bool create : {false, true}) {
    Refuse::run("binding", [&] {
      xml::bind::BoundDocument doc;
      doc.setNodeAutoCreate(create);
      doc.setXml(text);
      std::size_t budget = create ? 600 : 4000;
      walkBound(bind(doc), create, 0, budget);
      readsBack(doc.xml());
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool parsed = false;
  Refuse::run("plain document", [&] {
    xml::Document doc(text);
    parsed = true;
    std::size_t budget = 20000;
    walkDom(doc.documentElement(), budget);
    readsBack(doc.saveXml());
  });
  // A text the plain reader refuses is refused by the bindings too; they add nothing to learn.
  if (!parsed) return 0;
  bindAndWalk(text, [](auto& d) -> xml::bind::BoundNode& { return nfe400::BindNfeProc400(d); });
  bindAndWalk(text, [](auto& d) -> xml::bind::BoundNode& { return nfe310::BindNfeProc310(d); });
  bindAndWalk(text, [](auto& d) -> xml::bind::BoundNode& { return nfe200::BindNfeProc200(d); });
  bindAndWalk(text, [](auto& d) -> xml::bind::BoundNode& { return cte200::BindCteProc200(d); });
  bindAndWalk(text, [](auto& d) -> xml::bind::BoundNode& { return cte104::BindCteProc104(d); });
  return 0;
}
