// The NF-e 3.10 tree over a goods invoice written from the published 3.10 layout.
#include "fiscalxml/nfe310.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::fixture;

// Every test starts from a freshly parsed invoice, which matters here because even reading an
// absent member changes the tree. The references are valid as long as doc, which must be declared
// before them.
class FiscalXmlNfe310 : public ::testing::Test {
protected:
  FiscalXmlNfe310() : doc(fixture("nfe310_goods.xml")), proc(nfe310::BindNfeProc310(doc)), inf(proc.NFe().infNFe()) {}
  xml::bind::BoundDocument doc;
  nfe310::TXMLTNfeProc& proc;
  nfe310::TXMLInfNFe& inf;
};

// Lists the child elements in document order with repeats kept, leaving out text nodes. The tests
// use it to see which elements a read has added.
std::vector<std::string> childNames(const xml::bind::BoundNode& n) {
  std::vector<std::string> names;
  for (xml::Node c = n.dom().firstChild(); c; c = c.nextSibling())
    if (c.isElement()) names.push_back(c.name());
  return names;
}

TEST_F(FiscalXmlNfe310, RootHeadAndParties) {
  EXPECT_EQ(proc.versao(), "3.10");
  EXPECT_EQ(&proc.classInfo(), &nfe310::TXMLTNfeProc::info);
  EXPECT_STREQ(nfe310::kRootInterfaceId, "{C766F52D-F622-4524-AA03-795E0CC4D30C}");
  EXPECT_STREQ(nfe310::TXMLTNfeProc::info.interfaceId, nfe310::kRootInterfaceId);
  EXPECT_EQ(inf.Id(), "NFe41160612345678000199550010000456781000045679");
  EXPECT_EQ(inf.ide().indPag(), "1");
  EXPECT_EQ(inf.ide().dhEmi(), "2016-06-14T08:30:00-03:00");
  EXPECT_EQ(inf.ide().NFref().count(), 0);
  // A recipient by CPF: the CNPJ reads empty and is left behind, empty, in dest.
  auto& dest = inf.dest();
  EXPECT_EQ(dest.CNPJ(), "");
  EXPECT_EQ(dest.CPF(), "12345678909");
  // The element made by the read is appended after the existing children and not put in its layout
  // position. This check has to follow the CNPJ read directly, since a later read of another
  // absent leaf could take the last place.
  EXPECT_EQ(childNames(dest).back(), "CNPJ");
  EXPECT_EQ(dest.indIEDest(), "9");
  EXPECT_EQ(proc.protNFe().infProt().nProt(), "141160000123456");
  EXPECT_EQ(proc.protNFe().infProt().dhRecbto(), "2016-06-14T08:31:02-03:00");
}

TEST_F(FiscalXmlNfe310, IssuerNameWrittenThroughItsSetterSerialises) {
  inf.emit().set_xNome("ABC");
  EXPECT_EQ(inf.emit().xNome(), "ABC");
  EXPECT_NE(doc.xml().find("<xNome>ABC</xNome>"), std::string::npos);
  // The setter replaces the old text in the existing element; a second xNome beside it would leave
  // the former name in the output.
  EXPECT_EQ(doc.xml().find("Curtume Parana"), std::string::npos);
  // A setter of an absent leaf creates it in the document's namespace.
  inf.emit().set_IM("555");
  // IM did not exist in emit, so the new leaf is the last child. Without the namespace, the
  // written tag in the next check would need a declaration of its own.
  EXPECT_EQ(inf.emit().dom().lastChild().namespaceUri(), nfe310::kNamespace);
  EXPECT_NE(doc.xml().find("<IM>555</IM>"), std::string::npos);
}

TEST_F(FiscalXmlNfe310, ItemsReadTheirIcmsGroupsAndAnAbsentGroupIsAddedEmpty) {
  auto& det = inf.det();
  ASSERT_EQ(det.count(), 3);
  EXPECT_EQ(&det, &inf.det());
  // Pairs an item index with a function that reads the code of the one group this item has.
  // Functions are needed because the groups are different classes and the code is CST in some and
  // CSOSN in others.
  struct Case {
    int item;
    std::string (*code)(nfe310::TXMLICMS&);
    const char* expected;
  };
  const Case cases[] = {
      {0, [](nfe310::TXMLICMS& i) { return i.ICMS00().CST(); }, "00"},
      {1, [](nfe310::TXMLICMS& i) { return i.ICMSSN102().CSOSN(); }, "102"},
      {2, [](nfe310::TXMLICMS& i) { return i.ICMSPart().CST(); }, "10"},
  };
  // Each function touches only a group the item already has, so nothing is added to the tree here.
  // The exact child list asserted next depends on that.
  for (const Case& c : cases) EXPECT_EQ(c.code(det.item(c.item).imposto().ICMS()), c.expected) << c.item;

  auto& sn = det.item(1).imposto().ICMS();
  ASSERT_EQ(childNames(sn), (std::vector<std::string>{"ICMSSN102"}));
  // ICMS00 is absent from this item: the read returns empty text and adds the group after
  // ICMSSN102, so the list grows from one name to two.
  EXPECT_EQ(sn.ICMS00().CST(), "");
  EXPECT_EQ(childNames(sn), (std::vector<std::string>{"ICMSSN102", "ICMS00"}));
  EXPECT_EQ(&sn.ICMS00().classInfo(), &nfe310::TXMLICMS00::info);
  EXPECT_EQ(sn.ICMS00().CST(), "");
  EXPECT_EQ(childNames(sn).size(), 2u);  // a second read adds nothing

  auto& part = det.item(2).imposto().ICMS().ICMSPart();
  EXPECT_EQ(part.vICMS(), "0.00");
  EXPECT_EQ(part.UFST(), "SP");
  // The first item has a filled IPI block, read here through its own leaf and through the nested
  // IPINT group.
  EXPECT_EQ(det.item(0).imposto().IPI().clEnq(), "00001");
  EXPECT_EQ(det.item(0).imposto().IPI().IPINT().CST(), "53");
  EXPECT_EQ(det.item(0).imposto().vTotTrib(), "40.00");
  // IPI binds by its parent: the full block under imposto, the returned value under impostoDevol.
  EXPECT_EQ(&det.item(0).impostoDevol().IPI().classInfo(), &nfe310::TXMLIPI::info);
  EXPECT_EQ(det.item(0).impostoDevol().IPI().vIPIDevol(), "");
}

TEST_F(FiscalXmlNfe310, ProductListsAndSingles) {
  auto& p1 = inf.det().item(0).prod();
  EXPECT_EQ(p1.NVE().count(), 1);
  // NVE holds plain text items, so item() gives the string itself and there is no member to name.
  EXPECT_EQ(p1.NVE().item(0), "AA0001");
  EXPECT_EQ(p1.xPed(), "PED-77");
  EXPECT_EQ(p1.qCom(), "10.0000");
  // In this layout med is a list, so a product can have several batches, and the second must keep
  // its own values.
  auto& med = inf.det().item(1).prod().med();
  ASSERT_EQ(med.count(), 2);
  EXPECT_EQ(med.item(1).nLote(), "A2");
  EXPECT_EQ(med.item(1).vPMC(), "2.00");
  EXPECT_EQ(inf.det().item(2).prod().comb().pMixGN(), "0.00");
  EXPECT_EQ(inf.det().item(0).prod().detExport().count(), 0);
}

TEST_F(FiscalXmlNfe310, ClosingGroups) {
  EXPECT_EQ(inf.total().ICMSTot().vICMSDeson(), "0.00");
  EXPECT_EQ(inf.total().ICMSTot().vTotTrib(), "40.00");
  EXPECT_EQ(inf.transp().vol().item(0).pesoB(), "530.000");
  EXPECT_EQ(inf.cobr().dup().nDup(), "001");  // a single node: the first dup
  int dups = 0;
  // findChild gives the first dup, and nextSibling then passes over every later child of cobr
  // whatever its name. The cast returns null for nodes of other classes, so only dup nodes are
  // counted.
  for (auto* n = inf.cobr().findChild("dup"); n; n = n->nextSibling())
    if (xml::bind::asOrNull<nfe310::TXMLDup>(n)) ++dups;
  EXPECT_EQ(dups, 2);
  // The payment type is a direct leaf of pag in this layout, with no group in between.
  EXPECT_EQ(inf.pag().tPag(), "15");
  EXPECT_EQ(inf.pag().card().CNPJ(), "");
  // obsCont: xCampo is the attribute, xTexto the leaf.
  auto& obs = inf.infAdic().obsCont();
  EXPECT_EQ(obs.xCampo(), "Vendedor");
  EXPECT_EQ(obs.xTexto(), "Carlos");
  // The count is taken after xCampo was read, so an attribute looked up as an element would have
  // left a second child behind.
  EXPECT_EQ(obs.dom().childCount(), 1u);  // no xCampo element was made
  EXPECT_EQ(inf.infAdic().procRef().nProc(), "");
}

TEST_F(FiscalXmlNfe310, SignatureInItsOwnNamespaceIsNotTheMember) {
  // The signature in the file has a namespace of its own, while the member looks for one in the
  // NF-e namespace. It finds none and creates an empty one, which is why SignatureValue reads
  // empty.
  auto& sig = proc.NFe().Signature();
  EXPECT_EQ(sig.SignatureValue().text(), "");
  EXPECT_EQ(sig.namespaceURI(), nfe310::kNamespace);
  // childNames gives names without namespaces, so both elements appear as Signature: first the one
  // from the file, then the one just created.
  EXPECT_EQ(childNames(proc.NFe()), (std::vector<std::string>{"infNFe", "Signature", "Signature"}));
}

}  // namespace
