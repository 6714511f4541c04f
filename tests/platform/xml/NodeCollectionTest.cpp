// Indexed reads of a list follow every change to the owner's children, whichever way it was made.
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/NodeCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

using namespace xml::bind;

// A small bound layout written as the generator writes its tables: <lista> holds repeated <det>
// items (a list member) beside an <obs> leaf; <grupo> is a list element whose items are <det>.
BoundNode* createNode(void* storage) { return new (storage) BoundNode(); }
BoundNode* createList(void* storage) { return new (storage) NodeCollection(); }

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

// One list read item by item while its owner changes between the reads: each read sees the tree as
// it is at that moment, never the positions remembered before the change.
TEST(XmlBindList, ReadsBetweenChangesSeeTheChildrenAsTheyAreNow) {
  BoundDocument doc("<lista><det n='1'/><obs>o</obs><det n='2'/><det n='3'/></lista>");
  BoundNode& lista = doc.getDocBinding("lista", kLista, "");
  NodeCollection& det = lista.listAt(0);
  auto n = [&](int i) { return det.itemAt(i).dom().attribute("n").value_or("?"); };
  EXPECT_EQ(n(0), "1");
  EXPECT_EQ(n(1), "2");
  det.insertItem(0).setAttribute("n", "a");
  EXPECT_EQ(n(1), "1");
  EXPECT_EQ(n(3), "3");
  det.deleteAt(2);
  EXPECT_EQ(n(2), "3");
  EXPECT_EQ(det.count(), 3);
  det.addItem().setAttribute("n", "b");
  EXPECT_EQ(n(3), "b");
  lista.dom().insertElement(0, "det", "").setAttribute("n", "c");
  EXPECT_EQ(n(0), "c");
  EXPECT_EQ(n(4), "b");
  lista.dom().appendElement("det", "").setAttribute("n", "d");
  EXPECT_EQ(det.count(), 6);
  EXPECT_EQ(n(5), "d");
  // An element of another name among the items moves no item.
  lista.dom().insertElement(0, "obs", "");
  EXPECT_EQ(n(0), "c");
  lista.child("det").dom().remove();
  EXPECT_EQ(n(0), "a");
  EXPECT_EQ(byIndex(det), inTree(lista.dom()));
}

// The list object of a member is made when first asked for, after any change, and stays the same.
TEST(XmlBindList, AListFirstAskedForAfterAChangeIsTheSameObjectEveryTime) {
  BoundDocument doc("<lista><det n='1'/><det n='2'/></lista>");
  BoundNode& lista = doc.getDocBinding("lista", kLista, "");
  lista.dom().appendElement("det", "").setAttribute("n", "3");
  NodeCollection& det = lista.listAt(0);
  EXPECT_EQ(&lista.listAt(0), &det);
  EXPECT_EQ(byIndex(det), (std::vector<std::string>{"1", "2", "3"}));
  det.deleteAt(0);
  EXPECT_EQ(byIndex(lista.listAt(0)), (std::vector<std::string>{"2", "3"}));
}

// A child is bound by its qualified name as well as by its local name, whichever letter each starts with.
TEST(XmlBindList, AChildIsBoundByItsQualifiedOrItsLocalName) {
  const Registration regs[] = {{"n:det", &kDet}, {"grupo", &kGrupo}};
  const ClassInfo prefixed = {"TXMLPrefixada", "IXMLPrefixada", "{4}", ClassKind::Element, nullptr, 0, regs, 2, 0,
                              nullptr, nullptr, &createNode};
  BoundDocument doc("<n:lista xmlns:n='urn:x'><n:det n='1'/><n:grupo/></n:lista>");
  BoundNode& lista = doc.getDocBinding("lista", prefixed, "urn:x");
  ASSERT_EQ(&lista.classInfo(), &prefixed);
  EXPECT_EQ(&lista.childAt(0).classInfo(), &kDet);
  EXPECT_EQ(&lista.childAt(1).classInfo(), &kGrupo);
}

// A document remembers the classes and member elements it found by their names: an element of a
// registered name outside the owner's namespace still binds to nothing, and a member's element in
// another namespace is passed over for the one in the owner's, however often the name was met.
TEST(XmlBindList, ANameMetBeforeBindsOnlyInTheOwnersNamespace) {
  BoundDocument doc(
      "<lista xmlns='urn:u'><det n='1'/><det xmlns='urn:v' n='2'/><obs xmlns='urn:v'>fora</obs><obs>dentro</obs>"
      "</lista>");
  BoundNode& lista = doc.getDocBinding("lista", kLista, "urn:u");
  EXPECT_EQ(&lista.childAt(0).classInfo(), &kDet);
  EXPECT_EQ(&lista.childAt(1).classInfo(), &kPlainNodeInfo);
  EXPECT_EQ(lista.listAt(0).count(), 1);
  EXPECT_EQ(lista.leafText(1), "dentro");
  EXPECT_EQ(lista.leafText(1), "dentro");
}

// What a document remembers of one tree's names is forgotten with the tree: the next text read into
// it may hold other names where the first held these.
TEST(XmlBindList, ANewTextIsBoundByItsOwnNames) {
  BoundDocument doc("<lista><det n='1'/><grupo/></lista>");
  BoundNode& first = doc.getDocBinding("lista", kLista, "");
  ASSERT_EQ(&first.childAt(0).classInfo(), &kDet);
  ASSERT_EQ(&first.childAt(1).classInfo(), &kGrupo);
  doc.setXml("<lista><dex n='1'/><grupx/></lista>");
  BoundNode& second = doc.getDocBinding("lista", kLista, "");
  EXPECT_EQ(&second.childAt(0).classInfo(), &kPlainNodeInfo);
  EXPECT_EQ(&second.childAt(1).classInfo(), &kPlainNodeInfo);
  EXPECT_EQ(second.listAt(0).count(), 0);
}

// The items are the children of the item's name that bind to the item class: where the owner
// registers that name to another class first, its children of that name are no items, however many.
TEST(XmlBindList, ChildrenTheOwnerBindsToAnotherClassAreNoItems) {
  const Registration regs[] = {{"det", &kGrupo}, {"det", &kDet}};
  const ClassInfo other = {"TXMLOutra", "IXMLOutra", "{5}", ClassKind::Element, kListaMembers, 1, regs, 2, 1,
                           nullptr, nullptr, &createNode};
  BoundDocument doc("<lista><det n='1'/><det n='2'/><det n='3'/></lista>");
  BoundNode& lista = doc.getDocBinding("lista", other, "");
  EXPECT_EQ(lista.listAt(0).count(), 0);
  EXPECT_EQ(&lista.childAt(1).classInfo(), &kGrupo);
  BoundDocument plain("<lista><det n='1'/><det n='2'/><det n='3'/></lista>");
  EXPECT_EQ(byIndex(plain.getDocBinding("lista", kLista, "").listAt(0)), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
