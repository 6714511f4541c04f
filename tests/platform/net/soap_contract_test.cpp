/*
 * Writes contract objects to XML and reads them back without any network, checking which members
 * appear, in which namespace, and who frees the objects they point to. Tests set members on an
 * object, turn it into text with a small helper and compare the whole string, so an extra or
 * missing element fails. The fixture keeps three separate live counts, for contracts, dates and
 * decimals, and expects them unchanged at the end.
 */
#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"
#include "platform/net/soap/XSValues.h"
#include "tests/platform/net/TestUnits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using nettest::Item;

// The xsi prefix is declared even when no member is nil, so each expected text starts with it.
std::string openTag(const std::string& ns) {
  return "<Item xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns=\"" + ns + "\">";
}

// The root element is called Item whatever type is passed, which is why the field and request
// objects below also end in an Item tag.
std::string wire(const soap::TRemotable& c, const std::string& ns = nettest::kItemNs) {
  return soap::writeContract(c, "Item", ns, soap::RemClassRegistry());
}

class NetSoapContract : public ::testing::Test {
protected:
  void SetUp() override {
    nettest::registerTestUnit();
    nettest::registerTransUnit();
    // Taken after registration, so that only objects made by the test itself are compared.
    contracts = soap::TRemotable::liveInstances();
    dates = soap::TXSDateTime::liveInstances();
    decimals = soap::TXSDecimal::liveInstances();
  }
  void TearDown() override {
    EXPECT_EQ(soap::TRemotable::liveInstances(), contracts);
    EXPECT_EQ(soap::TXSDateTime::liveInstances(), dates);
    EXPECT_EQ(soap::TXSDecimal::liveInstances(), decimals);
  }
  long contracts = 0, dates = 0, decimals = 0;
};

TEST_F(NetSoapContract, PresenceDecidesWhatIsWritten) {
  const std::string open = openTag(nettest::kItemNs);
  struct Case {
    const char* what;
    std::function<void(Item&)> set;
    std::string inner;
  };
  // Required shows up in each row because it is written even when unset. The other members appear
  // only after a setter ran, even if it received an empty, zero or null value.
  const Case cases[] = {
      {"nothing set: only the required member", [](Item&) {}, "<Required></Required>"},
      {"empty string is present", [](Item& i) { i.Name(""); }, "<Name></Name><Required></Required>"},
      {"absent object is nil", [](Item& i) { i.Owner(nullptr); },
       "<Owner xsi:nil=\"true\"/><Required></Required>"},
      {"zero is present", [](Item& i) { i.Code(0); }, "<Code>0</Code><Required></Required>"},
      {"unqualified member", [](Item& i) { i.Local("x"); }, "<Local xmlns=\"\">x</Local><Required></Required>"},
      {"array wrapped in its member", [](Item& i) { i.Tags({"a", "b"}); },
       "<Tags><string xmlns=\"" + nettest::kArraysNs + "\">a</string><string xmlns=\"" + nettest::kArraysNs +
           "\">b</string></Tags><Required></Required>"},
      {"array of contracts", [](Item& i) { i.Children({new Item(), nullptr}); },
       "<Children><Item><Required></Required></Item><Item xsi:nil=\"true\"/></Children><Required></Required>"},
      {"required member set directly", [](Item& i) { i.Required() = "r&<"; }, "<Required>r&amp;&lt;</Required>"},
  };
  // A new item per row keeps presence marks from leaking into the next row.
  for (const Case& c : cases) {
    Item item;
    c.set(item);
    EXPECT_EQ(wire(item), open + c.inner + "</Item>") << c.what;
  }
}

TEST_F(NetSoapContract, SettingMarksPresentForGood) {
  nettest::fieldTO f;
  EXPECT_FALSE(f.key_Specified());
  // This type has no required member, so an untouched object gives an empty element.
  EXPECT_EQ(wire(f, nettest::kPayNs), openTag(nettest::kPayNs) + "</Item>");
  f.key("");
  EXPECT_TRUE(f.key_Specified());
  f.key("k");
  EXPECT_EQ(wire(f, nettest::kPayNs), openTag(nettest::kPayNs) + "<key xmlns=\"\">k</key></Item>");
}

TEST_F(NetSoapContract, UnboundedItemsRepeatWithoutWrapperUnqualified) {
  nettest::requestTO req;
  auto* a = new nettest::fieldTO();
  a->key("k1");
  // The two objects set different members, so the output shows that each item decides on its own
  // which members it writes.
  auto* b = new nettest::fieldTO();
  b->value("v2");
  req.context("ctx");
  req.fields({a, b});
  EXPECT_EQ(wire(req, nettest::kPayNs),
            openTag(nettest::kPayNs) +
                "<context xmlns=\"\">ctx</context><fields xmlns=\"\"><key>k1</key></fields>"
                "<fields xmlns=\"\"><value>v2</value></fields></Item>");
}

TEST_F(NetSoapContract, DestructionFreesEveryOwnedObjectOnce) {
  long before = soap::TRemotable::liveInstances();
  {
    auto root = std::make_unique<Item>();
    auto* child = new Item();
    child->Children({new Item(), nullptr, new Item()});
    child->When(new soap::TXSDateTime());
    root->Children({child, new Item()});
    root->Owner(new Item());
    root->Amount(new soap::TXSDecimal("1.5"));
    // The six are root, its two children, the two items below the first child, and the owner. The
    // null slot adds nothing, and the date and the decimal have their own counters.
    EXPECT_EQ(soap::TRemotable::liveInstances(), before + 6);
  }
  EXPECT_EQ(soap::TRemotable::liveInstances(), before);
}

TEST_F(NetSoapContract, ReplacedAndTakenObjectsStayWithTheCaller) {
  // Declared outside the block, so it outlives the holder and can be examined afterwards.
  auto first = std::make_unique<Item>();
  nettest::fieldTO* kept = nullptr;
  {
    Item holder;
    holder.Owner(first.get());
    holder.Owner(new Item());  // the first one passes back to us; holder frees only the second
    nettest::requestTO req;
    req.fields({new nettest::fieldTO(), new nettest::fieldTO(), new nettest::fieldTO()});
    // Taking an element hands it to the caller and leaves null in its slot; the array keeps its
    // length and frees the other two. Hence the explicit delete at the end.
    kept = req.fields().take(1);
    EXPECT_EQ(req.fields()[1], nullptr);
  }
  EXPECT_NE(first->memberCount(), 0u);  // still alive
  delete kept;
}

TEST_F(NetSoapContract, ReadBackMarksReceivedMembersOnly) {
  // Mixes received members with an unknown element that has children, and with a Code in a foreign
  // namespace. Both must be passed over without disturbing what follows.
  const std::string xml = "<Item xmlns=\"" + nettest::kItemNs +
                          "\"><Name></Name><Unknown><Deep>1</Deep></Unknown><Owner xsi:nil=\"true\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
                          "<Children><Item><Code>3</Code></Item><Item><Code>4</Code></Item></Children>"
                          "<Code xmlns=\"urn:other\">9</Code><Required>r</Required></Item>";
  // The reader returns a base pointer that the caller owns, so it goes straight into a smart
  // pointer.
  std::unique_ptr<Item> item(static_cast<Item*>(soap::readContract(xml, nettest::Item_type, soap::RemClassRegistry())));
  EXPECT_TRUE(item->Name_Specified());
  EXPECT_EQ(item->Name(), "");
  // Index 2 is Owner: it arrived as nil, so it is present and null at once.
  EXPECT_TRUE(item->specified(2));
  EXPECT_EQ(item->Owner(), nullptr);
  EXPECT_FALSE(item->specified(1)) << "a Code in another namespace is no member";
  ASSERT_EQ(item->Children().size(), 2u);
  EXPECT_EQ(item->Children()[1]->Code(), 4);
  EXPECT_EQ(item->Required(), "r");
  // Index 4 is Tags, which the text does not contain.
  EXPECT_FALSE(item->specified(4));
}

}  // namespace
