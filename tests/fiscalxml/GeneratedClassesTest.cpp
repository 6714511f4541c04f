// Every generated class of every layout, driven through its member table.
#include "fiscalxml/cte104.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe200.h"
#include "fiscalxml/nfe310.h"
#include "fiscalxml/nfe400.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string_view>

namespace {

using xml::bind::ClassInfo;
using xml::bind::ClassKind;
using xml::bind::MemberKind;

// One generated layout as the tests see it. The pointers lead to the layout's own static tables,
// and count is the number of entries in classes.
struct Unit {
  const char* name;
  const char* ns;
  const ClassInfo* const* classes;
  std::size_t count;
};

const Unit kUnits[] = {
    {"nfe400", nfe400::kNamespace, nfe400::kClasses, nfe400::kClassCount},
    {"cte200", cte200::kNamespace, cte200::kClasses, cte200::kClassCount},
    {"nfe310", nfe310::kNamespace, nfe310::kClasses, nfe310::kClassCount},
    {"nfe200", nfe200::kNamespace, nfe200::kClasses, nfe200::kClassCount},
    {"cte104", cte104::kNamespace, cte104::kClasses, cte104::kClassCount},
};

// {8-4-4-4-12} upper-case hex digits.
bool isGuid(std::string_view s) {
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
  // Index 0 is the opening brace, so the first eight digits fill 1 to 8 and the first dash falls
  // at 9. Groups of four then put dashes at 14, 19 and 24, and the last twelve digits fill 25 to
  // 36.
  for (std::size_t i = 1; i < 37; ++i) {
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    // The cast matters because isxdigit is undefined for a negative char. islower runs only once
    // the character is known to be a hex digit, so it needs no cast.
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])) || std::islower(s[i])) return false;
  }
  return true;
}

// The class name and member index make the text differ from member to member, so a value stored
// under the wrong member shows up. The tail holds two characters that XML must escape: member 3 of
// TXMLIde gets "TXMLIde.3 &<", which survives the round trip only if writing escapes it and
// parsing restores it.
std::string valueFor(const ClassInfo& c, unsigned k) { return std::string(c.name) + "." + std::to_string(k) + " &<"; }

// Fills every member of a fresh element of class c, checks kinds and order, and returns the text.
std::string fillAndCheck(const ClassInfo& c, const char* ns) {
  xml::bind::BoundDocument doc;
  // The document starts with no text, so this call has to create the root "e" that the loop then
  // fills.
  xml::bind::BoundNode& n = doc.getDocBinding("e", c, ns);
  EXPECT_EQ(&n.classInfo(), &c);
  std::vector<std::string> expectedOrder;
  for (unsigned k = 0; k < c.memberCount; ++k) {
    const auto& m = c.members[k];
    switch (m.kind) {
      case MemberKind::Attribute:
        // The read comes before the write on purpose: it shows that an absent attribute reads as
        // empty text and that the read itself puts the attribute on the element.
        EXPECT_EQ(n.attributeText(k), "");
        EXPECT_TRUE(n.dom().hasAttribute(m.name));  // left on the element, empty
        n.setAttributeText(k, valueFor(c, k));
        break;
      case MemberKind::Leaf:
        EXPECT_EQ(n.leafText(k), "");
        n.setLeafText(k, valueFor(c, k));
        // Children are made in the order they are first touched. The loop goes through the table
        // in order, so the names gathered here must match the child elements found at the end;
        // attributes are not children and stay out.
        expectedOrder.push_back(m.name);
        break;
      case MemberKind::Node:
        EXPECT_EQ(&n.childNode(k).classInfo(), m.type) << m.name;
        expectedOrder.push_back(m.name);
        break;
      case MemberKind::List: {
        auto& list = n.listAt(k);
        EXPECT_EQ(&list, &n.listAt(k));
        EXPECT_EQ(&list.classInfo(), m.type);
        EXPECT_EQ(list.count(), 0);
        // A list class without an itemClass holds plain text items, so its item is made with a
        // value and carries kPlainNodeInfo instead of a generated class.
        auto& item = m.type->itemClass ? list.addItem() : list.addTextItem(valueFor(c, k));
        EXPECT_EQ(&item.classInfo(), m.type->itemClass ? m.type->itemClass : &xml::bind::kPlainNodeInfo);
        EXPECT_EQ(list.count(), 1);
        expectedOrder.push_back(m.name);
        break;
      }
    }
  }
  // Such a class is an element and a collection at once, which is what makes the cast valid. Its
  // item goes in after the members, so itemName comes last in the expected order, and count stays
  // at 1 because the member children are not items.
  if (c.kind == ClassKind::ListElement) {
    auto& self = static_cast<xml::bind::NodeCollection&>(n);
    auto& item = c.itemClass ? self.addItem() : self.addTextItem("x");
    EXPECT_EQ(self.count(), 1);
    EXPECT_EQ(item.localName(), c.itemName);
    expectedOrder.push_back(c.itemName);
  }
  std::vector<std::string> order;
  for (xml::Node ch = n.dom().firstChild(); ch; ch = ch.nextSibling()) order.push_back(ch.name());
  EXPECT_EQ(order, expectedOrder) << c.name;
  return doc.xml();
}

TEST(FiscalXmlGenerated, EveryClassReadsWritesAndRoundTripsItsMembers) {
  for (const Unit& u : kUnits) {
    for (std::size_t i = 0; i < u.count; ++i) {
      const ClassInfo& c = *u.classes[i];
      if (c.kind == ClassKind::List) continue;  // reached through their owners
      SCOPED_TRACE(std::string(u.name) + "::" + c.name);
      std::string text = fillAndCheck(c, u.ns);
      xml::bind::BoundDocument again(text);
      // With creation on, reading a missing member would add it. Turned off, the second pass has
      // to work with what the text holds.
      again.setNodeAutoCreate(false);
      xml::bind::BoundNode& n = again.getDocBinding("e", c, u.ns);
      for (unsigned k = 0; k < c.memberCount; ++k) {
        const auto& m = c.members[k];
        if (m.kind == MemberKind::Leaf) {
          EXPECT_EQ(n.leafText(k), valueFor(c, k));
        } else if (m.kind == MemberKind::Attribute) {
          EXPECT_EQ(n.attributeText(k), valueFor(c, k));
        } else if (m.kind == MemberKind::List) {
          // One item was added before writing, so a list that lost or doubled its item fails here.
          EXPECT_EQ(n.listAt(k).count(), 1);
        }
      }
    }
  }
}

TEST(FiscalXmlGenerated, NamesAndInterfaceIdentifiersAreOwnPerUnit) {
  // Identifiers are gathered over all the layouts, while names are checked for repeats only inside
  // one layout, where the set starts afresh.
  std::set<std::string> ids;
  std::size_t total = 0;
  for (const Unit& u : kUnits) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < u.count; ++i) {
      const ClassInfo& c = *u.classes[i];
      EXPECT_TRUE(names.insert(c.name).second) << c.name;
      // Skipping four characters drops the "TXML" prefix: "TXMLIde" leaves "Ide", and the
      // interface must be "IXMLIde".
      EXPECT_EQ(std::string("IXML") + (c.name + 4), c.interfaceName);
      EXPECT_TRUE(isGuid(c.interfaceId)) << c.interfaceId;
      ids.insert(c.interfaceId);
      ++total;
    }
  }
  // The set drops duplicates, so the sizes agree only if no identifier occurs twice in any layout.
  // With the class counts below, both are 522.
  EXPECT_EQ(ids.size(), total);
  EXPECT_EQ(nfe400::kClassCount, 116u);
  EXPECT_EQ(cte200::kClassCount, 97u);
  EXPECT_EQ(nfe310::kClassCount, 111u);
  EXPECT_EQ(nfe200::kClassCount, 103u);
  EXPECT_EQ(cte104::kClassCount, 95u);
  // Same names, distinct types: a node of one tree is never an object of the other's class.
  EXPECT_NE(&nfe400::TXMLSignatureType::info, &cte200::TXMLSignatureType::info);
  EXPECT_STRNE(nfe400::TXMLSignatureType::info.interfaceId, cte200::TXMLSignatureType::info.interfaceId);
}

// The NF-e 2.00 layout states 574 reads and 479 writes over its element classes (the two signature
// classes that are their own collections left out); counted here from the generated tables.
TEST(FiscalXmlGenerated, Nfe200ElementClassesHaveTheStatedAccessorTotals) {
  int reads = 0, writes = 0;
  for (std::size_t i = 0; i < nfe200::kClassCount; ++i) {
    const ClassInfo& c = *nfe200::kClasses[i];
    if (c.kind != ClassKind::Element) continue;
    reads += c.memberCount;
    // Every member counts as one read, but only a writable one adds a write, which is why the
    // second total is lower.
    for (unsigned k = 0; k < c.memberCount; ++k) writes += c.members[k].writable ? 1 : 0;
  }
  EXPECT_EQ(reads, 574);
  EXPECT_EQ(writes, 479);
}

TEST(FiscalXmlGenerated, ImpostoRegistersIpiTwiceWithOneClass) {
  const ClassInfo& c = nfe400::TXMLImposto::info;
  std::vector<std::string> regs;
  for (unsigned i = 0; i < c.registrationCount; ++i) {
    // Registrations keep their order and their repeats, so IPI must appear both before and after
    // II, with the same class each time.
    regs.push_back(c.registrations[i].name);
    if (regs.back() == "IPI") {
      EXPECT_EQ(c.registrations[i].type, &nfe400::TXMLTIpi::info);
    }
  }
  EXPECT_EQ(regs, (std::vector<std::string>{"ICMS", "IPI", "II", "IPI", "ISSQN", "PIS", "PISST", "COFINS",
                                            "COFINSST", "ICMSUFDest"}));
  EXPECT_EQ(c.memberCount, 10);
}

}  // namespace
