// The CT-e 1.04 tree over a normal and a complementary CT-e written from the published 1.04 layout.
#include "fiscalxml/cte104.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::fixture;

// Opens a fixture and keeps the bound root and infCte at hand. Members are initialised in the
// order they are declared, and proc and inf refer to objects owned by doc, so doc has to stay
// first and outlive any reference taken from them.
struct Bound {
  explicit Bound(const char* name) : doc(fixture(name)), proc(cte104::BindCteProc104(doc)), inf(proc.CTe().infCte()) {}
  xml::bind::BoundDocument doc;
  cte104::TXMLCteProc& proc;
  cte104::TXMLInfCte& inf;
};

TEST(FiscalXmlCte104, RootBindsWithItsInterfaceId) {
  Bound b("cte104_normal.xml");
  EXPECT_EQ(b.proc.versao(), "1.04");
  // Each class has one static info object, so comparing addresses is enough to tell whether two
  // nodes have the same class.
  EXPECT_EQ(&b.proc.classInfo(), &cte104::TXMLCteProc::info);
  EXPECT_STREQ(cte104::kRootInterfaceId, "{CACDC3D5-6989-48F9-A8F2-03DA98C5778D}");
  EXPECT_STREQ(cte104::TXMLCteProc::info.interfaceId, cte104::kRootInterfaceId);
  EXPECT_EQ(b.inf.versao(), "1.04");
  EXPECT_EQ(b.inf.ide().CFOP(), "6353");
  EXPECT_EQ(b.inf.ide().toma03().toma(), "0");
  EXPECT_EQ(b.inf.ide().refCTE(), "");
  EXPECT_EQ(b.inf.emit().enderEmit().fone(), "1122223333");
  EXPECT_EQ(b.inf.dest().CNPJ(), "11222333000144");
  EXPECT_EQ(b.inf.vPrest().vTPrest(), "850.00");
  ASSERT_EQ(b.inf.vPrest().Comp().count(), 2);
  EXPECT_EQ(b.inf.vPrest().Comp().item(1).xNome(), "PEDAGIO");
  EXPECT_EQ(b.proc.protCTe().infProt().chCTe(), "35130598765432000155570010000004561000004563");
}

TEST(FiscalXmlCte104, CaseExactNamesOfTheComplement) {
  Bound b("cte104_normal.xml");
  // The trailing underscore is needed because compl is a reserved word in C++. The element itself
  // is still named compl.
  auto& compl_ = b.inf.compl_();
  EXPECT_EQ(compl_.Entrega().comData().dProg(), "2013-05-12");
  EXPECT_EQ(compl_.Entrega().semHora().tpHor(), "0");
  EXPECT_EQ(compl_.ObsCont().xCampo(), "Temperatura");
  EXPECT_EQ(compl_.ObsCont().xTexto(), "-18 C");
  // Entrega is found with its capital letter only; the generic lookup does not fold case either.
  EXPECT_EQ(compl_.findChild("entrega"), nullptr);
}

TEST(FiscalXmlCte104, SenderDocumentListsCountOnlyTheirOwnItems) {
  Bound b("cte104_normal.xml");
  auto& rem = b.inf.rem();
  ASSERT_EQ(rem.infNF().count(), 2);
  ASSERT_EQ(rem.infNFe().count(), 1);
  EXPECT_EQ(rem.infOutros().count(), 0);
  EXPECT_EQ(rem.infNF().item(0).nDoc(), "100");
  EXPECT_EQ(rem.infNF().item(1).nDoc(), "101");
  EXPECT_EQ(rem.infNFe().item(0).chave(), "35130512345678000199550010000009991000009991");
  // A new infNFe after the last infNF is still counted by its own list only.
  rem.infNFe().Add().set_chave("K2");
  EXPECT_EQ(rem.infNF().count(), 2);
  EXPECT_EQ(rem.infNFe().count(), 2);
  EXPECT_EQ(rem.infNFe().item(1).chave(), "K2");
  EXPECT_EQ(rem.infNF().item(0).locRet().xMun(), "");
  // The pickup place of a note and the delivery place of the recipient are bound to one shared
  // class.
  EXPECT_EQ(&rem.infNF().item(0).locRet().classInfo(), &b.inf.dest().locEnt().classInfo());
}

TEST(FiscalXmlCte104, ComplementIcmsIsTheSameInterfaceAsTheTaxIcms) {
  Bound b("cte104_complement.xml");
  auto& comp = b.inf.infCteComp();
  EXPECT_EQ(comp.chave(), "35130598765432000155570010000004561000004563");
  // The explicit type makes the compiler check that both members return the same class, and the
  // address comparison below checks it again on the bound objects.
  cte104::TXMLTImp& icmsComp = comp.impComp().ICMSComp();
  cte104::TXMLTImp& icms = b.inf.imp().ICMS();
  EXPECT_EQ(&icmsComp.classInfo(), &icms.classInfo());
  EXPECT_EQ(icms.ICMS45().CST(), "40");
  auto& g = icmsComp.ICMS20();
  EXPECT_EQ(g.CST(), "20");
  EXPECT_EQ(g.pRedBC(), "20.00");
  EXPECT_EQ(g.vBC(), "32.00");
  EXPECT_EQ(g.pICMS(), "12.00");
  // The fixture figures agree with each other: 12% of the base of 32.00 is 3.84.
  EXPECT_EQ(g.vICMS(), "3.84");
  EXPECT_EQ(comp.vPresComp().compComp().item(0).xNome(), "DIFERENCA DE FRETE");
}

TEST(FiscalXmlCte104, ModalGivesOnlyItsVersion) {
  Bound b("cte104_normal.xml");
  auto& norm = b.inf.infCTeNorm();
  auto& modal = norm.infModal();
  EXPECT_EQ(modal.versaoModal(), "1.04");
  EXPECT_EQ(cte104::TXMLInfModal::memberOrder, "versaoModal");
  // The class registers no child classes, which is why rodo below comes back as a plain node.
  EXPECT_EQ(cte104::TXMLInfModal::info.registrationCount, 0);
  // The modal's own content stays plain nodes, read through the generic operations.
  xml::bind::BoundNode* rodo = modal.findChild("rodo");
  ASSERT_NE(rodo, nullptr);
  EXPECT_EQ(&rodo->classInfo(), &xml::bind::kPlainNodeInfo);
  EXPECT_EQ(rodo->child("RNTRC").text(), "12345678");
  EXPECT_EQ(norm.seg().count(), 2);
  EXPECT_EQ(norm.seg().item(1).xSeg(), "Seguradora Y");
  EXPECT_EQ(norm.contQt().count(), 0);
  EXPECT_EQ(norm.infCarga().infQ().item(0).qCarga(), "1200.0000");
  auto& dup = norm.cobr().dup();
  EXPECT_EQ(dup.count(), 1);
  // Inserting at 0 makes the new dup the first child node of cobr, ahead of everything already
  // there, as the DOM check at the end shows.
  dup.Insert(0).set_nDup("0");
  EXPECT_EQ(dup.item(0).nDup(), "0");
  EXPECT_EQ(norm.cobr().dom().firstChild().name(), "dup");
}

}  // namespace
