// Indexed reads of a list follow every change to the owner's children, whichever way it was made.
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/NodeCollection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace xml::bind;

// A small bound layout written as the generator writes its tables: <lista> holds repeated <det>
// items (a list member) beside an <obs> leaf; <grupo> is a list element whose items are <det>.
BoundNode* createNode() { return new BoundNode(); }
BoundNode* createList() { return new NodeCollection(); }

extern const ClassInfo kDet;
extern const ClassInfo kDetList;
extern const ClassInfo kGrupo;

const MemberInfo kDetMembers[] = {{MemberKind::Attribute, "n", nullptr, true, 0}};
const ClassInfo kDet = {"TXMLDet", "IXMLDet", "{0}", ClassKind::Element, kDetMembers, 1, nullptr, 0, 0,
                        nullptr, nullptr, &createNode};
const ClassInfo kDetList = {"TXMLDetList", "IXMLDetList", "{1}", ClassKind::List, nullptr, 0, nullptr, 0, 0,
                            "det", &kDet, &createList};
const Registration kGrupoRegs[] = {{"det", &kDet}};
const ClassInfo kGrupo = {"TXMLGrupo", "IXMLGrupo", "{2}", ClassKind::ListElement, nullptr, 0, kGrupoRegs, 1, 0,
                          "det", &kDet, &createList};
const MemberInfo kListaMembers[] = {{MemberKind::List, "det", &kDetList, false, 0},
                                    {MemberKind::Leaf, "obs", nullptr, true, 0},
                                    {MemberKind::Node, "grupo", &kGrupo, false, 0}};
const Registration kListaRegs[] = {{"det", &kDet}, {"grupo", &kGrupo}};
const ClassInfo kLista = {"TXMLLista", "IXMLLista", "{3}", ClassKind::Element, kListaMembers, 3, kListaRegs, 2, 1,
                          nullptr, nullptr, &createNode};

// The items' n attributes as the tree holds them, found by walking it.
std::vector<std::string> inTree(const xml::Node& owner) {
  std::vector<std::string> out;
  for (xml::Node c = owner.firstChild(); c; c = c.nextSibling())
    if (c.isElement() && c.localName() == "det") out.push_back(c.attribute("n").value_or("?"));
  return out;
}

// The same read by index through the list.
std::vector<std::string> byIndex(const NodeCollection& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.itemAt(i).dom().attribute("n").value_or("?"));
  return out;
}

TEST(XmlBindList, IndexedReadsFollowEveryChangeOfTheChildren) {
  struct Change {
    const char* label;
    std::function<void(BoundNode& lista, NodeCollection& det)> apply;
  };
  const Change changes[] = {
      {"item added", [](BoundNode&, NodeCollection& det) { det.addItem().setAttribute("n", "9"); }},
      {"item inserted first", [](BoundNode&, NodeCollection& det) { det.insertItem(0).setAttribute("n", "0"); }},
      {"item deleted", [](BoundNode&, NodeCollection& det) { det.deleteAt(1); }},
      {"item removed", [](BoundNode&, NodeCollection& det) { det.remove(det.itemAt(0)); }},
      {"list cleared", [](BoundNode&, NodeCollection& det) { det.clear(); }},
      {"owner's text set", [](BoundNode& lista, NodeCollection&) { lista.setText("vazio"); }},
      {"item created by name", [](BoundNode& lista, NodeCollection& det) {
         det.clear();
         lista.child("det").setAttribute("n", "7");
       }},
      {"element inserted through the DOM", [](BoundNode& lista, NodeCollection&) {
         lista.dom().insertElement(0, "det", "").setAttribute("n", "d");
       }},
      {"element removed through the DOM", [](BoundNode& lista, NodeCollection&) {
         xml::Node first = lista.dom().firstElement("det", "");
         first.remove();
       }},
      {"text set through the DOM", [](BoundNode& lista, NodeCollection&) { lista.dom().setText("x"); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.label);
    BoundDocument doc("<lista><det n='1'/><obs>o</obs><det n='2'/><det n='3'/></lista>");
    BoundNode& lista = doc.getDocBinding("lista", kLista, "");
    NodeCollection& det = lista.listAt(0);
    ASSERT_EQ(byIndex(det), (std::vector<std::string>{"1", "2", "3"}));
    c.apply(lista, det);
    EXPECT_EQ(byIndex(det), inTree(lista.dom()));
    EXPECT_THROW(det.itemAt(det.count()), ListIndexError);
    EXPECT_THROW(det.itemAt(-1), ListIndexError);
  }
}

TEST(XmlBindList, ListElementItemsFollowChanges) {
  BoundDocument doc("<lista><grupo><det n='1'/><x/><det n='2'/></grupo></lista>");
  BoundNode& lista = doc.getDocBinding("lista", kLista, "");
  auto& grupo = static_cast<NodeCollection&>(lista.childNode(2));
  EXPECT_EQ(byIndex(grupo), (std::vector<std::string>{"1", "2"}));
  grupo.insertItem(2).setAttribute("n", "m");  // before <det n='2'/>: the index counts every child
  EXPECT_EQ(byIndex(grupo), (std::vector<std::string>{"1", "m", "2"}));
  grupo.deleteAt(0);
  EXPECT_EQ(byIndex(grupo), inTree(grupo.dom()));
  grupo.dom().appendElement("det", "").setAttribute("n", "z");
  EXPECT_EQ(byIndex(grupo), (std::vector<std::string>{"m", "2", "z"}));
  // Changes elsewhere in the tree leave the list as it was.
  lista.setLeafText(1, "obs");
  EXPECT_EQ(byIndex(grupo), (std::vector<std::string>{"m", "2", "z"}));
}

}  // namespace
