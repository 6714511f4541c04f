// The NF-e 2.00 tree over a goods invoice written from the published 2.00 layout.
#include "fiscalxml/nfe200.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::fixture;

// Binds the invoice once for each test. The members are initialised in the order they are
// declared, and proc and inf refer into the tree of doc, so doc has to stay first; each test gets
// its own document and may change it freely.
class FiscalXmlNfe200 : public ::testing::Test {
protected:
  FiscalXmlNfe200() : doc(fixture("nfe200_goods.xml")), proc(nfe200::BindNfeProc200(doc)), inf(proc.NFe().infNFe()) {}
  xml::bind::BoundDocument doc;
  nfe200::TXMLTNfeProc& proc;
  nfe200::TXMLInfNFe& inf;
};

// Skips text and other non-element nodes, such as the whitespace between tags. When there is no
// element the result is an empty node, which tests false.
xml::Node firstElement(xml::Node n) {
  for (xml::Node c = n.firstChild(); c; c = c.nextSibling())
    if (c.isElement()) return c;
  return {};
}

xml::Node nextElement(xml::Node n) {
  for (xml::Node c = n.nextSibling(); c; c = c.nextSibling())
    if (c.isElement()) return c;
  return {};
}

TEST_F(FiscalXmlNfe200, RootIdentificationAndItem) {
  EXPECT_EQ(proc.versao(), "2.00");
  EXPECT_STREQ(nfe200::kRootInterfaceId, "{D6A9509A-095A-4D26-83F3-D6293343FFC1}");
  EXPECT_STREQ(nfe200::TXMLTNfeProc::info.interfaceId, nfe200::kRootInterfaceId);
  EXPECT_EQ(inf.versao(), "2.00");
  auto& ide = inf.ide();
  EXPECT_EQ(ide.dEmi(), "2012-03-20");
  EXPECT_EQ(ide.hSaiEnt(), "07:45:00");
  // Values come back as the text in the file, so leading zeros are kept; a numeric reading would
  // give 987.
  EXPECT_EQ(ide.cNF(), "00000987");
  ASSERT_EQ(inf.det().count(), 1);
  EXPECT_EQ(inf.det().item(0).nItem(), "1");
  EXPECT_EQ(inf.det().item(0).prod().cProd(), "000123");
  EXPECT_EQ(proc.protNFe().infProt().Id(), "ID135120000098765");
  EXPECT_EQ(proc.protNFe().infProt().chNFe(), "35120312345678000199550010000009871000009870");
}

TEST_F(FiscalXmlNfe200, ReferencedDocumentsAreOneLiveList) {
  auto& ide = inf.ide();
  auto& refs = ide.NFref();
  ASSERT_EQ(refs.count(), 3);
  EXPECT_EQ(&refs, &ide.NFref());
  // Asking again, even through a new path from inf, must give the same list object. References
  // held by a caller therefore see later changes.
  EXPECT_EQ(&refs, &inf.ide().NFref());
  EXPECT_EQ(refs.item(0).refNFe(), "35120212345678000199550010000009001000009005");
  // The three entries hold different kinds of reference, and item() returns them in document order
  // whichever child they contain.
  EXPECT_EQ(refs.item(1).refNF().AAMM(), "1202");
  EXPECT_EQ(refs.item(2).refCTe(), "35120298765432000155570010000001231000001230");

  // Inserting at 0 moves the others up by one, and count() on the reference taken earlier goes
  // from 3 to 4 without fetching the list again.
  auto& first = refs.Insert(0);
  first.set_refNFe("NOVA");
  ASSERT_EQ(refs.count(), 4);
  EXPECT_EQ(&refs.item(0), &first);
  EXPECT_EQ(refs.item(0).refNFe(), "NOVA");
  // Index 0 places the new element before everything else in ide. It is followed by cUF and not by
  // the older NFref entries, and cUF still reads correctly because leaves are found by name and
  // not by position.
  xml::Node e = firstElement(ide.dom());
  EXPECT_EQ(e.name(), "NFref");
  EXPECT_EQ(nextElement(e).name(), "cUF");
  EXPECT_EQ(ide.cUF(), "35");
}

TEST_F(FiscalXmlNfe200, PickUpAndDeliveryAreTwoObjectsOfOneClass) {
  nfe200::TXMLTLocal& retirada = inf.retirada();
  nfe200::TXMLTLocal& entrega = inf.entrega();
  EXPECT_NE(&retirada, &entrega);
  EXPECT_EQ(&retirada.classInfo(), &entrega.classInfo());
  // The write must reach only the element it was made on, although both objects share one class.
  entrega.set_xLgr("Rua Nova");
  EXPECT_EQ(entrega.xLgr(), "Rua Nova");
  EXPECT_EQ(retirada.xLgr(), "Estrada Velha");
  EXPECT_EQ(inf.retirada().CNPJ(), "12345678000270");
}

TEST_F(FiscalXmlNfe200, ItemTaxesWhateverTheOrderOfTheirLeaves) {
  auto& imposto = inf.det().item(0).imposto();
  auto& icms20 = imposto.ICMS().ICMS20();
  EXPECT_EQ(icms20.pRedBC(), "33.33");
  EXPECT_EQ(icms20.vBC(), "2400.00");
  EXPECT_EQ(icms20.vICMS(), "432.00");
  // vBC occurs in several tax groups. Changing it under ICMS20 must leave the vBC under PISAliq at
  // its own value.
  icms20.set_vBC("1.00");
  EXPECT_EQ(imposto.PIS().PISAliq().vBC(), "3600.00");
  EXPECT_EQ(&imposto.IPI().classInfo(), &nfe200::TXMLIPI::info);
  // A leaf without a value reads as empty text, and the same holds inside a tax group such as
  // ISSQN; neither read throws.
  EXPECT_EQ(imposto.IPI().clEnq(), "");
  EXPECT_EQ(imposto.ISSQN().cSitTrib(), "");
}

TEST_F(FiscalXmlNfe200, ClosingGroups) {
  EXPECT_EQ(inf.total().ICMSTot().vNF(), "3600.00");
  auto& transp = inf.transp();
  EXPECT_EQ(transp.veicTransp().placa(), "ABC1234");
  ASSERT_EQ(transp.reboque().count(), 2);
  EXPECT_EQ(transp.reboque().item(1).UF(), "MG");
  // A trailer and the towing vehicle are described by the same class, one through a list and the
  // other through a single member.
  EXPECT_EQ(&transp.reboque().item(0).classInfo(), &transp.veicTransp().classInfo());
  EXPECT_EQ(transp.vol().item(0).lacres().count(), 0);
  ASSERT_EQ(inf.infAdic().procRef().count(), 2);
  EXPECT_EQ(inf.infAdic().procRef().item(1).nProc(), "222");
  EXPECT_EQ(inf.exporta().xLocEmbarq(), "Santos");
}

TEST_F(FiscalXmlNfe200, TransformAddsXPathTextItems) {
  auto& transforms = proc.protNFe().Signature().SignedInfo().Reference().Transforms();
  EXPECT_EQ(transforms.count(), 0);
  auto& t = transforms.Add();
  t.set_Algorithm("http://www.w3.org/TR/1999/REC-xpath-19991116");
  // A Transform is a collection itself: Add puts an XPath child under it, and item() returns the
  // text of that child, not a node.
  t.Add("x");
  ASSERT_EQ(t.count(), 1);
  EXPECT_EQ(t.item(0), "x");
  EXPECT_EQ(t.dom().lastChild().name(), "XPath");
  EXPECT_EQ(t.dom().lastChild().text(), "x");
  // The new text takes index 0 and "x" moves to 1. The check on lastChild() above has to run
  // first, while there is a single item.
  t.Insert(0, "first");
  EXPECT_EQ(t.item(0), "first");
  EXPECT_EQ(t.item(1), "x");
  EXPECT_EQ(transforms.item(0).Algorithm(), "http://www.w3.org/TR/1999/REC-xpath-19991116");
  // The tag is written without a namespace declaration or prefix, so the added element shares the
  // namespace in force around it.
  EXPECT_NE(doc.xml().find("<XPath>x</XPath>"), std::string::npos);
}

}  // namespace
