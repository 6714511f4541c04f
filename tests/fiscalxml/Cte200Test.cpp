// The CT-e 2.00 tree over normal, complementary, annulment and substitute documents.
#include "fiscalxml/cte200.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::fixture;

// Unlike its 1.04 counterpart, this one also opens a 3.00 document, since the root is matched by
// name and namespace and not by version. The references live only as long as the Bound object.
struct Bound {
  explicit Bound(const char* name) : doc(fixture(name)), proc(cte200::BindCteProc200(doc)), inf(proc.CTe().infCte()) {}
  xml::bind::BoundDocument doc;
  cte200::TXMLCteProc& proc;
  cte200::TXMLInfCte& inf;
};

TEST(FiscalXmlCte200, NormalDocumentHeadPartiesAndValue) {
  Bound b("cte200_normal.xml");
  EXPECT_EQ(b.proc.versao(), "2.00");
  EXPECT_EQ(b.inf.Id(), "CTe35241144444444000144570010000005671000005676");
  auto& ide = b.inf.ide();
  EXPECT_EQ(ide.nCT(), "567");
  EXPECT_EQ(ide.toma4().toma(), "4");
  EXPECT_EQ(ide.toma4().enderToma().xMun(), "Campinas");
  // The document names its payer in toma4, so toma03 is absent and reads as empty. Callers tell
  // the two apart by the empty value, not by an error.
  EXPECT_EQ(ide.toma03().toma(), "");
  EXPECT_EQ(b.inf.compl_().ObsCont().xCampo(), "Temperatura");
  EXPECT_EQ(b.inf.compl_().fluxo().pass().count(), 0);
  EXPECT_EQ(b.inf.emit().enderEmit().fone(), "1144445555");
  EXPECT_EQ(b.inf.rem().enderReme().xLgr(), "Rua das Carnes");
  EXPECT_EQ(b.inf.rem().locColeta().xNome(), "");
  // The address members of the parties can share one class, so code written for TXMLTEndereco
  // works on this one directly.
  EXPECT_EQ(&b.inf.dest().enderDest().classInfo(), &cte200::TXMLTEndereco::info);
  EXPECT_EQ(b.inf.autXML().CNPJ(), "12345678000199");
  auto& comp = b.inf.vPrest().Comp();
  ASSERT_EQ(comp.count(), 2);
  EXPECT_EQ(comp.item(1).xNome(), "PEDAGIO");
  EXPECT_EQ(comp.item(1).vComp(), "150.00");
  EXPECT_EQ(b.proc.protCTe().infProt().chCTe(), "35241144444444000144570010000005671000005676");
  EXPECT_EQ(b.proc.protCTe().versao(), "2.00");
}

// Shows how a caller finds the tax group in use: ask each group for its CST and stop at the first
// that answers. Every failed probe leaves an empty group behind in the document.
TEST(FiscalXmlCte200, IcmsProbeFindsTheGroupAndLeavesEmptyOnes) {
  Bound b("cte200_normal.xml");
  auto& icms = b.inf.imp().ICMS();
  int found = 0;
  const std::vector<std::string (*)(cte200::TXMLTImp&)> probes = {
      [](cte200::TXMLTImp& i) { return i.ICMS00().CST(); },
      [](cte200::TXMLTImp& i) { return i.ICMS20().CST(); },
      [](cte200::TXMLTImp& i) { return i.ICMS45().CST(); },
  };
  // The result counts from 1, with 0 for no group found. ICMS00 and ICMS20 answer empty and ICMS45
  // answers at index 2, which gives 3.
  for (std::size_t i = 0; i < probes.size() && !found; ++i)
    if (!probes[i](icms).empty()) found = static_cast<int>(i) + 1;
  EXPECT_EQ(found, 3);
  std::vector<std::string> names;
  // This loop takes every node and not just elements, so the comparison also shows that nothing
  // else lies between the groups. ICMS45 was there first; the other two follow in the order they
  // were probed.
  for (xml::Node c = icms.dom().firstChild(); c; c = c.nextSibling()) names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"ICMS45", "ICMS00", "ICMS20"}));
  EXPECT_EQ(icms.dom().child(1).childCount(), 1u);  // ICMS00 with its empty CST
  EXPECT_EQ(b.inf.imp().vTotTrib(), "12.50");
  EXPECT_EQ(b.inf.imp().infAdFisco(), "");
}

TEST(FiscalXmlCte200, NormalContentDocumentsUnitsAndBilling) {
  Bound b("cte200_normal.xml");
  auto& norm = b.inf.infCTeNorm();
  auto& infDoc = norm.infDoc();
  ASSERT_EQ(infDoc.infNFe().count(), 2);
  EXPECT_EQ(infDoc.infNF().count(), 0);
  EXPECT_EQ(infDoc.infOutros().count(), 0);
  EXPECT_EQ(infDoc.infNFe().item(1).chave(), "35241112345678000199550010000012351000012356");
  auto& nfe = infDoc.infNFe().item(0);
  ASSERT_EQ(nfe.infUnidTransp().count(), 1);
  EXPECT_EQ(nfe.infUnidTransp().item(0).lacUnidTransp().count(), 2);
  // Lists see direct children only. The load unit inside the transport unit is counted here, but
  // the list of the same name directly under infNFe is empty.
  EXPECT_EQ(nfe.infUnidTransp().item(0).infUnidCarga().count(), 1);
  EXPECT_EQ(nfe.infUnidCarga().count(), 0);
  EXPECT_EQ(norm.infCarga().infQ().count(), 2);
  EXPECT_EQ(norm.seg().item(0).xSeg(), "Seguradora Boa");
  // The modal element has no class of its own.
  auto& modal = norm.infModal();
  EXPECT_EQ(modal.findChild("rodo")->classInfo().kind, xml::bind::ClassKind::Plain);
  auto& dup = norm.cobr().dup();
  ASSERT_EQ(dup.count(), 3);
  EXPECT_EQ(dup.item(2).dVenc(), "2025-02-06");
  EXPECT_EQ(norm.cobr().fat().vOrig(), "1350.00");
  EXPECT_EQ(norm.peri().count(), 0);
  EXPECT_EQ(norm.infCteSub().chCte(), "");
}

TEST(FiscalXmlCte200, ComplementAnnulmentAndSubstitute) {
  // Reads a 3.00 document through the 2.00 tree. Names common to both layouts give their values,
  // and names that changed read as empty without an error.
  Bound comp("cte300_complement.xml");
  EXPECT_EQ(comp.proc.versao(), "3.00");
  auto& infComp = comp.inf.infCteComp();
  // The key is present under its newer name, which only the generic lookup reaches, while the
  // chave member of this tree finds nothing.
  EXPECT_EQ(infComp.findChild("chCTe")->text(), "35241144444444000144570010000005671000005676");
  EXPECT_EQ(infComp.chave(), "");
  EXPECT_EQ(comp.inf.ide().toma03().toma(), "");  // 3.00 names it toma3
  EXPECT_EQ(comp.inf.imp().ICMS().ICMS00().vICMS(), "9.60");
  EXPECT_EQ(comp.inf.infCTeNorm().infDoc().infNF().count(), 0);
  EXPECT_EQ(comp.inf.infCteAnu().chCte(), "");

  Bound anu("cte200_annulment.xml");
  EXPECT_EQ(anu.inf.infCteAnu().chCte(), "35241144444444000144570010000005671000005676");
  EXPECT_EQ(anu.inf.infCteAnu().dEmi(), "2024-12-01");
  EXPECT_EQ(anu.inf.ide().toma03().toma(), "3");
  // An absent optional value inside a group that is present reads as empty, and the value next to
  // it is not affected.
  EXPECT_EQ(anu.inf.imp().ICMS().ICMS90().vCred(), "");
  EXPECT_EQ(anu.inf.imp().ICMS().ICMS90().vICMS(), "162.00");

  Bound sub("cte200_substitute.xml");
  auto& infSub = sub.inf.infCTeNorm().infCteSub();
  EXPECT_EQ(infSub.chCte(), "35241144444444000144570010000005671000005676");
  // The taker's reference is given as a paper note, so the alternatives, refNFe and the whole
  // tomaNaoICMS branch, read as empty.
  EXPECT_EQ(infSub.tomaICMS().refNF().nro(), "321");
  EXPECT_EQ(infSub.tomaICMS().refNFe(), "");
  EXPECT_EQ(infSub.tomaNaoICMS().refCteAnu(), "");
  EXPECT_EQ(sub.inf.infCTeNorm().infDoc().infNF().item(0).nDoc(), "4455");
  EXPECT_EQ(sub.inf.imp().ICMS().ICMS20().pRedBC(), "10.00");
}

}  // namespace
