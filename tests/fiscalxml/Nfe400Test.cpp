// The NF-e 4.00 tree over a goods invoice written from the published layout.
#include "fiscalxml/nfe400.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::fixture;

// Parses and binds the invoice anew for each test, so groups created by reads in one test cannot
// affect the child counts of another. The order of the three members is also their order of
// construction, and both references depend on doc.
class FiscalXmlNfe400 : public ::testing::Test {
protected:
  FiscalXmlNfe400() : doc(fixture("nfe400_goods.xml")), proc(nfe400::BindNfeProc400(doc)), inf(proc.NFe().infNFe()) {}
  xml::bind::BoundDocument doc;
  nfe400::TXMLTNfeProc& proc;
  nfe400::TXMLInfNFe& inf;
};

TEST_F(FiscalXmlNfe400, HeadPartiesAndPlaces) {
  EXPECT_EQ(proc.versao(), "4.00");
  EXPECT_EQ(inf.versao(), "4.00");
  EXPECT_EQ(inf.Id(), "NFe35241112345678000199550010000012341000012340");
  EXPECT_EQ(inf.ide().nNF(), "1234");
  EXPECT_EQ(inf.ide().NFref().count(), 1);
  EXPECT_EQ(inf.ide().NFref().item(0).refNFe(), "35241012345678000199550010000011111000011111");
  // This entry is a reference by refNFe. Asking it for refNF still gives a node, whose leaves read
  // as empty text.
  EXPECT_EQ(inf.ide().NFref().item(0).refNF().nNF(), "");
  EXPECT_EQ(inf.emit().enderEmit().fone(), "1133334444");
  EXPECT_EQ(inf.dest().enderDest().xMun(), "Rio de Janeiro");
  EXPECT_EQ(inf.dest().CPF(), "");
  // retirada and entrega are one class, two elements.
  nfe400::TXMLTLocal& retirada = inf.retirada();
  nfe400::TXMLTLocal& entrega = inf.entrega();
  EXPECT_NE(&retirada, &entrega);
  EXPECT_EQ(retirada.xMun(), "Campinas");
  EXPECT_EQ(entrega.CPF(), "12345678909");
  // Both addresses have an xLgr of their own. The write to one is followed by a read of the other
  // to show that they do not share an element.
  entrega.set_xLgr("Outra Rua");
  EXPECT_EQ(retirada.xLgr(), "Estrada do Abate");
  // Two autXML: the member gives the first.
  EXPECT_EQ(inf.autXML().CNPJ(), "11111111000191");
  // The first autXML is identified by CNPJ, so its CPF is empty; values of the second element must
  // not show through.
  EXPECT_EQ(inf.autXML().CPF(), "");
}

TEST_F(FiscalXmlNfe400, ItemsProductsAndTheirIcmsGroups) {
  auto& det = inf.det();
  ASSERT_EQ(det.count(), 3);
  EXPECT_EQ(det.item(0).nItem(), "1");
  EXPECT_EQ(det.item(2).nItem(), "3");
  auto& prod = det.item(0).prod();
  EXPECT_EQ(prod.xProd(), "CARNE BOVINA DIANTEIRO");
  EXPECT_EQ(prod.qCom(), "1500.0000");
  // In this layout rastro is the list of batches, while med is a single node, so the next check
  // reads vPMC from it without an index.
  EXPECT_EQ(prod.rastro().count(), 2);
  EXPECT_EQ(prod.rastro().item(1).nLote(), "L02");
  EXPECT_EQ(prod.med().vPMC(), "");
  EXPECT_EQ(prod.arma().count(), 0);
  auto& icms = det.item(0).imposto().ICMS();
  // The spaces around the number are in the file and must come back unchanged: leaf text is
  // neither trimmed nor converted.
  EXPECT_EQ(icms.ICMS00().vBC(), " 12.50 ");
  EXPECT_EQ(icms.ICMS00().pICMS(), "12.00");

  // An item with only ICMS40: every other group reads empty.
  auto& icms40 = det.item(1).imposto().ICMS();
  // This is the group the item really has, so reading it adds nothing and the child count still
  // starts from one.
  EXPECT_EQ(icms40.ICMS40().CST(), "41");
  // One reader for each of the other sixteen groups. A group named twice would be created only
  // once and make the count below fall short, so the list and the total 17 have to change
  // together.
  const std::vector<std::string (*)(nfe400::TXMLICMS&)> others = {
      [](nfe400::TXMLICMS& i) { return i.ICMS00().CST(); },    [](nfe400::TXMLICMS& i) { return i.ICMS10().CST(); },
      [](nfe400::TXMLICMS& i) { return i.ICMS20().CST(); },    [](nfe400::TXMLICMS& i) { return i.ICMS30().CST(); },
      [](nfe400::TXMLICMS& i) { return i.ICMS51().CST(); },    [](nfe400::TXMLICMS& i) { return i.ICMS60().CST(); },
      [](nfe400::TXMLICMS& i) { return i.ICMS70().CST(); },    [](nfe400::TXMLICMS& i) { return i.ICMS90().CST(); },
      [](nfe400::TXMLICMS& i) { return i.ICMSPart().CST(); },  [](nfe400::TXMLICMS& i) { return i.ICMSST().CST(); },
      [](nfe400::TXMLICMS& i) { return i.ICMSSN101().CSOSN(); }, [](nfe400::TXMLICMS& i) { return i.ICMSSN102().CSOSN(); },
      [](nfe400::TXMLICMS& i) { return i.ICMSSN201().CSOSN(); }, [](nfe400::TXMLICMS& i) { return i.ICMSSN202().CSOSN(); },
      [](nfe400::TXMLICMS& i) { return i.ICMSSN500().CSOSN(); }, [](nfe400::TXMLICMS& i) { return i.ICMSSN900().CSOSN(); },
  };
  // Every call finds its group missing, creates it empty and then reads the code from it, so this
  // loop is what adds the sixteen children.
  for (auto read : others) EXPECT_EQ(read(icms40), "");
  EXPECT_EQ(icms40.dom().childCount(), 17u);  // the group, then the sixteen created empty
  // Read again at the end to show that the empty groups did not hide or replace the one that came
  // from the file.
  EXPECT_EQ(icms40.ICMS40().CST(), "41");
}

TEST_F(FiscalXmlNfe400, IpiUnderImpostoAndUnderImpostoDevolAreTwoClasses) {
  auto& ipi = inf.det().item(0).imposto().IPI();
  // The class of an IPI element depends on its parent. Under imposto it is TXMLTIpi with the full
  // tax block; under impostoDevol, checked below, it is TXMLIPI.
  EXPECT_EQ(&ipi.classInfo(), &nfe400::TXMLTIpi::info);
  EXPECT_EQ(ipi.cEnq(), "999");
  EXPECT_EQ(ipi.IPITrib().CST(), "50");
  // The item is taxed through IPITrib, so the alternative group IPINT has no code to give.
  EXPECT_EQ(ipi.IPINT().CST(), "");
  auto& devol = inf.det().item(1).impostoDevol();
  EXPECT_EQ(devol.pDevol(), "100.00");
  EXPECT_EQ(&devol.IPI().classInfo(), &nfe400::TXMLIPI::info);
  EXPECT_EQ(devol.IPI().vIPIDevol(), "0.00");
  // The 4.00 layout dropped clEnq: no member of either class reads it.
  for (const auto* info : {&nfe400::TXMLTIpi::info, &nfe400::TXMLIPI::info})
    for (unsigned i = 0; i < info->memberCount; ++i) EXPECT_STRNE(info->members[i].name, "clEnq");
  // vIPIDevol, read above, is the single member of this class.
  EXPECT_EQ(nfe400::TXMLIPI::info.memberCount, 1);

  // The service item: ISSQN, no ICMS.
  auto& service = inf.det().item(2);
  EXPECT_EQ(service.imposto().ISSQN().vISSQN(), "12.50");
  // A service has no goods tax in the file, yet the whole chain from ICMS to CST can be called and
  // ends in empty text.
  EXPECT_EQ(service.imposto().ICMS().ICMS00().CST(), "");
  EXPECT_EQ(service.imposto().PIS().PISOutr().CST(), "99");
  // A literal "<" cannot stand in XML text, so the file holds it escaped and the reader must hand
  // back the plain characters.
  EXPECT_EQ(service.infAdProd(), "Servico <prestado> na camara 2");
}

TEST_F(FiscalXmlNfe400, TotalsTransportBillingAndExtras) {
  EXPECT_EQ(inf.total().ICMSTot().vNF(), "29000.00");
  // vPIS occurs under both ISSQNtot and ICMSTot. The first is empty and the second is 457.88, so a
  // lookup that strayed into the neighbouring group would be noticed.
  EXPECT_EQ(inf.total().ISSQNtot().vPIS(), "");
  EXPECT_EQ(inf.total().ICMSTot().vPIS(), "457.88");
  EXPECT_EQ(inf.total().retTrib().vIRRF(), "");

  auto& transp = inf.transp();
  EXPECT_EQ(transp.veicTransp().placa(), "ABC1D23");
  EXPECT_EQ(transp.reboque().count(), 1);
  EXPECT_EQ(&transp.reboque().item(0).classInfo(), &nfe400::TXMLTVeiculo::info);
  auto& vol = transp.vol();
  // Repeated calls give one list object, so a reference kept across calls stays in step with the
  // document.
  EXPECT_EQ(&vol, &transp.vol());
  ASSERT_EQ(vol.count(), 2);
  EXPECT_EQ(vol.item(0).lacres().count(), 2);
  EXPECT_EQ(vol.item(0).lacres().item(1).nLacre(), "LC-002");
  // Seals belong to their own volume: the two of the first must not be counted for the second.
  EXPECT_EQ(vol.item(1).lacres().count(), 0);

  auto& cobr = inf.cobr();
  EXPECT_EQ(cobr.fat().vLiq(), "29000.00");
  // The member dup is a single node and gives the first instalment only; the others have to be
  // reached by walking the siblings.
  EXPECT_EQ(cobr.dup().nDup(), "001");
  int dups = 0;
  // The walk starts at the first dup and goes through all later siblings, so the cast is needed to
  // skip nodes of other classes. It must find three, each with an amount.
  for (auto* n = cobr.findChild("dup"); n; n = n->nextSibling())
    if (nfe400::TXMLDup* d = xml::bind::asOrNull<nfe400::TXMLDup>(n)) {
      ++dups;
      EXPECT_FALSE(d->vDup().empty());
    }
  EXPECT_EQ(dups, 3);

  // Here the payment type sits one level deeper than in the 3.10 layout, inside detPag, and card
  // belongs to detPag as well.
  EXPECT_EQ(inf.pag().detPag().tPag(), "15");
  EXPECT_EQ(inf.pag().detPag().card().tpIntegra(), "");
  EXPECT_EQ(inf.infAdic().obsCont().xCampo(), "Pedido");
  EXPECT_EQ(inf.infAdic().obsCont().xTexto(), "778");
  auto& cana = inf.cana();
  EXPECT_EQ(cana.forDia().count(), 2);
  EXPECT_EQ(cana.forDia().item(1).dia(), "2");
  // All ten decimals come back because quantities are handled as text; a conversion to a number
  // and back could drop the zeros.
  EXPECT_EQ(cana.forDia().item(1).qtde(), "12.5000000000");
  EXPECT_EQ(cana.deduc().xDed(), "FUNRURAL");
  EXPECT_EQ(inf.exporta().UFSaidaPais(), "");
  // The supplement has no value in this invoice, so even a group directly under NFe reads as empty
  // text.
  EXPECT_EQ(proc.NFe().infNFeSupl().qrCode(), "");
}

TEST_F(FiscalXmlNfe400, AuthorisationProtocol) {
  auto& prot = proc.protNFe();
  EXPECT_EQ(prot.versao(), "4.00");
  EXPECT_EQ(prot.infProt().Id(), "ID135240000123456");
  // The protocol repeats the invoice key: these 44 digits are the Id of infNFe without its "NFe"
  // prefix.
  EXPECT_EQ(prot.infProt().chNFe(), "35241112345678000199550010000012341000012340");
  EXPECT_EQ(prot.infProt().cStat(), "100");
  EXPECT_EQ(prot.infProt().dhRecbto(), "2024-11-05T10:16:02-03:00");
  // The protocol's signature is asked for its Id only, which is empty here.
  EXPECT_EQ(prot.Signature().Id(), "");
  EXPECT_STREQ(nfe400::TXMLTNfeProc::info.interfaceId, "{9CB238EB-C9CC-4F07-AF45-16D3B879ACEF}");
}

}  // namespace
