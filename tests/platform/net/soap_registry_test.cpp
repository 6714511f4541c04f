/*
 * Checks the tables that tie C++ types and interfaces to their XML names, actions and item names.
 * Registration calls leave a list of records and also fill entries that are looked up by type, by
 * name or by namespace with name; the tests compare both views. The global registries are shared
 * by the whole process, so the tests register the unit they need first and avoid assuming that the
 * tables start empty. Wrong names or malformed option text must throw during registration, not at
 * the first call.
 */
#include "platform/net/soap/InfoText.h"
#include "platform/net/soap/Registry.h"
#include "tests/platform/net/TestUnits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Records = std::vector<soap::RegistryRecord>;

// Keeps the records whose first field is the given subject, in their original order. Records
// without fields are passed over, since there is no first field to compare.
Records recordsOf(const Records& all, const std::string& subject) {
  Records out;
  for (const auto& r : all)
    if (!r.fields.empty() && r.fields[0] == subject) out.push_back(r);
  return out;
}

TEST(NetSoapRegistry, UnitRegistersItsRecordsInOrderOnce) {
  nettest::registerTransUnit();
  // Another test may have registered this unit already, so the sizes are taken after one call and
  // compared after the next.
  const std::size_t inv = soap::InvRegistry().records().size();
  const std::size_t rem = soap::RemClassRegistry().records().size();
  nettest::registerTransUnit();  // a second initialization adds nothing
  EXPECT_EQ(soap::InvRegistry().records().size(), inv);
  EXPECT_EQ(soap::RemClassRegistry().records().size(), rem);

  const Records interfaceRecords = recordsOf(soap::InvRegistry().records(), "ITrans");
  // Records keep their fields as text, so the flags appear as "9" and "8" here but as the number 8
  // in the entry further down. The return value is registered like a parameter, under the name the
  // method record gave it.
  const Records expected = {
      {"RegisterInterface", {"ITrans", nettest::kPayNs, "", "", ""}},
      {"RegisterDefaultSOAPAction", {"ITrans", ""}},
      {"RegisterInvokeOptions", {"ITrans", "ioDocument"}},
      {"RegisterMethodInfo", {"ITrans", "execute", "", "[ReturnName=\"return\"]", "9"}},
      {"RegisterParamInfo", {"ITrans", "execute", "arg0", "", "", "8"}},
      {"RegisterParamInfo", {"ITrans", "execute", "return", "", "[ArrayItemName=\"fields\"]", "8"}},
  };
  ASSERT_EQ(interfaceRecords.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(interfaceRecords[i].operation, expected[i].operation) << i;
    EXPECT_EQ(interfaceRecords[i].fields, expected[i].fields) << i;
  }

  const auto& types = soap::RemClassRegistry();
  const soap::TypeEntry* request = types.find(nettest::requestTO_type);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->xmlName, "requestTO");
  // Item names are stored by member index; fields is member 1 of the request type, after context.
  EXPECT_EQ(request->itemNames[1], "fields");
  EXPECT_EQ(types.find(nettest::kPayNs, "fieldTO")->info, &nettest::fieldTO_type);

  const soap::InterfaceEntry* entry = soap::InvRegistry().find("ITrans");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->document());
  EXPECT_EQ(entry->methods[0].returnName, "return");
  EXPECT_EQ(entry->methods[0].result.itemName, "fields");
  EXPECT_EQ(entry->methods[0].params[0].flags, 8u);
}

TEST(NetSoapRegistry, ContractClassComesBeforeItsElementClassUnderOneName) {
  nettest::registerTestUnit();
  const auto& types = soap::RemClassRegistry();
  // Two classes share the XML name Item. The lookup by name must give the contract class, while
  // the element class can still be found through its own type description.
  EXPECT_EQ(types.find(nettest::kItemNs, "Item")->info, &nettest::Item_type);
  EXPECT_EQ(types.find(nettest::ItemElement_type)->xmlName, "Item");
  // The registered name and the XML name are separate: this class is registered as Item2 but
  // appears as Item in documents.
  EXPECT_EQ(types.find(nettest::Item_type)->name, "Item2");

  const soap::InterfaceEntry* e = soap::InvRegistry().find(nettest::ITest::soapInterface());
  ASSERT_NE(e, nullptr);
  // The action is a pattern filled in with the method name.
  EXPECT_EQ(e->soapAction("BuscarDiarioBordo"), nettest::kSvcNs + "ITest/BuscarDiarioBordo");
  EXPECT_EQ(e->methods[1].params[0].ns, nettest::kArraysNs);
  EXPECT_EQ(e->methods[1].params[0].itemName, "string");
}

TEST(NetSoapRegistry, ATypeRegisteredByTwoUnitsKeepsBothUnitsNames) {
  // A local registry keeps these deliberately conflicting registrations away from the global one.
  soap::RemotableRegistry r;
  r.RegisterXSClass(nettest::Item_type, nettest::kItemNs, "Item2", "Item");
  r.RegisterExternalPropName(nettest::Item_type, "Children", R"([ArrayItemName="Item"])");
  // The second unit names the class its own way and leaves the tags without an item name.
  r.RegisterXSClass(nettest::Item_type, nettest::kItemNs, "Item5", "Item");
  r.RegisterExternalPropName(nettest::Item_type, "Tags", R"([ArrayItemName="string"])");
  const soap::TypeEntry* e = r.find(nettest::Item_type);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Item2");
  ASSERT_EQ(e->registrations.size(), 2u);
  ASSERT_NE(e->registration("Item2"), nullptr);
  ASSERT_NE(e->registration("Item5"), nullptr);
  // Index 3 is Children and index 4 is Tags. Each unit's registration shows only the names that
  // unit gave, so the gaps stay empty.
  EXPECT_EQ(e->registration("Item2")->itemNames[3], "Item");
  EXPECT_EQ(e->registration("Item2")->itemNames[4], "");
  EXPECT_EQ(e->registration("Item5")->itemNames[3], "");
  EXPECT_EQ(e->registration("Item5")->itemNames[4], "string");
  // What goes on the wire: every item name any unit gave, the first unit's where both did.
  EXPECT_EQ(e->itemNames[3], "Item");
  EXPECT_EQ(e->itemNames[4], "string");
  // The second registration must not create another entry, so the lookup by name gives the very
  // same object.
  EXPECT_EQ(r.find(nettest::kItemNs, "Item"), e);
}

TEST(NetSoapRegistry, TableMistakesFailAtRegistration) {
  // The interface has to be present, so that the calls below fail because of the wrong detail and
  // not because it is unknown.
  nettest::registerTestUnit();
  auto& inv = soap::InvRegistry();
  const soap::InterfaceInfo& itest = nettest::ITest::soapInterface();
  EXPECT_THROW(inv.RegisterMethodInfo(itest, "NoSuchOp", "", "", 5), soap::RegistrationError);
  EXPECT_THROW(inv.RegisterParamInfo(itest, "Op", "nosuch", "", "", 4), soap::RegistrationError);
  // Method and parameter exist here; the mistake is the value without quotes.
  EXPECT_THROW(inv.RegisterParamInfo(itest, "Op", "name", "", "[Namespace=x]", 4), soap::RegistrationError);
  EXPECT_THROW(soap::RemClassRegistry().RegisterExternalPropName(nettest::Item_type, "Nope", "[ArrayItemName=\"x\"]"),
               soap::RegistrationError);
  EXPECT_THROW(soap::RemClassRegistry().RegisterXSClass(nettest::ArrayOfItem_type, "urn:x", "ArrayOfItem"),
               soap::RegistrationError);
}

TEST(NetSoapRegistry, InfoTextParser) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  // Empty text is valid and gives no pairs, and an empty quoted value is kept as a pair. Pairs
  // stay in the order they were written.
  const Case ok[] = {
      {"", {}},
      {"[ReturnName=\"AdicionarCargaResult\"]", {{"ReturnName", "AdicionarCargaResult"}}},
      {"[Namespace=\"urn:a/b\", ArrayItemName=\"int\"]", {{"Namespace", "urn:a/b"}, {"ArrayItemName", "int"}}},
      {"[ArrayItemName=\"\"]", {{"ArrayItemName", ""}}},
  };
  for (const Case& c : ok) EXPECT_EQ(soap::parseInfoText(c.text).pairs, c.pairs) << c.text;
  // In order, these lack the brackets, the quotes, the closing quote, the name and the comma
  // between pairs; the last one has a comma with nothing after it.
  for (const char* bad : {"ReturnName=\"x\"", "[ReturnName=x]", "[ReturnName=\"x]", "[=\"x\"]",
                          "[A=\"1\" B=\"2\"]", "[A=\"1\",]"})
    EXPECT_THROW(soap::parseInfoText(bad), soap::RegistrationError) << bad;
}

}  // namespace
