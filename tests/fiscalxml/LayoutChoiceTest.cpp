// One document, several layouts: the NF-e trees share their root name and namespace, the CT-e trees
// have another; a binder of the wrong family fails before reading anything.
#include "fiscalxml/cte104.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe200.h"
#include "fiscalxml/nfe310.h"
#include "fiscalxml/nfe400.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::errorOf;
using fiscalxml_test::fixture;

using Binder = void (*)(xml::bind::BoundDocument&);

// A binder with the name shown in a failure trace. The binders return references to different root
// classes, so each is wrapped in a lambda without captures that drops the result and converts to
// the common function pointer type.
struct Bind {
  const char* name;
  Binder bind;
};

const Bind kNfeBinders[] = {
    {"nfe400", [](xml::bind::BoundDocument& d) { nfe400::BindNfeProc400(d); }},
    {"nfe310", [](xml::bind::BoundDocument& d) { nfe310::BindNfeProc310(d); }},
    {"nfe200", [](xml::bind::BoundDocument& d) { nfe200::BindNfeProc200(d); }},
};
const Bind kCteBinders[] = {
    {"cte200", [](xml::bind::BoundDocument& d) { cte200::BindCteProc200(d); }},
    {"cte104", [](xml::bind::BoundDocument& d) { cte104::BindCteProc104(d); }},
};

// Checks that binder b rejects the file and leaves the document as it was. A second document on
// the same text, loaded but not bound, supplies the state to compare with.
void expectRefused(const char* file, const Bind& b) {
  SCOPED_TRACE(std::string(file) + " through " + b.name);
  xml::bind::BoundDocument plain(fixture(file));
  // Loads the document without going through a binder, so the text taken next shows what parsing
  // and writing alone produce. Comparing with the raw file instead would also report differences
  // that come from serialising.
  plain.setActive(true);
  const std::string untouched = plain.xml();
  xml::bind::BoundDocument doc(fixture(file));
  EXPECT_EQ(errorOf([&] { b.bind(doc); }), "Interface not supported");
  EXPECT_EQ(doc.xml(), untouched);  // nothing was read into the tree, nothing created
  // The root still has the plain class, so the refused call did not leave it half bound to a
  // generated one.
  EXPECT_EQ(&doc.documentElement()->classInfo(), &xml::bind::kPlainNodeInfo);
}

// Crosses three NF-e files with two CT-e binders and two CT-e files with three NF-e binders,
// twelve refusals in all.
TEST(FiscalXmlLayouts, ABinderOfTheOtherFamilyIsRefusedUntouched) {
  for (const char* nfe : {"nfe310_goods.xml", "nfe200_goods.xml", "nfe400_goods.xml"})
    for (const Bind& b : kCteBinders) expectRefused(nfe, b);
  for (const char* cte : {"cte104_normal.xml", "cte200_normal.xml"})
    for (const Bind& b : kNfeBinders) expectRefused(cte, b);
}

TEST(FiscalXmlLayouts, AnotherNfeLayoutReplacesTheRootClass) {
  xml::bind::BoundDocument doc(fixture("nfe310_goods.xml"));
  auto& as310 = nfe310::BindNfeProc310(doc);
  // Callers route by the version text; the document itself binds to whichever NF-e tree asks.
  ASSERT_EQ(as310.versao(), "3.10");
  // From here on the root is an object of the 2.00 class, so as310 no longer stands for the
  // document's root and is not used again.
  auto& as200 = nfe200::BindNfeProc200(doc);
  EXPECT_EQ(&as200.classInfo(), &nfe200::TXMLTNfeProc::info);
  EXPECT_EQ(&doc.documentElement()->classInfo(), &nfe200::TXMLTNfeProc::info);
  // Both layouts call their root class TXMLTNfeProc, yet the cast fails: a class is told apart by
  // its own info object and not by its name.
  EXPECT_EQ(errorOf([&] { xml::bind::as<nfe310::TXMLTNfeProc>(*doc.documentElement()); }), "Interface not supported");
  // The element nNF has the same name in both layouts, so the 2.00 classes can read it from a 3.10
  // text.
  EXPECT_EQ(as200.NFe().infNFe().ide().nNF(), "45678");
  EXPECT_EQ(&as200.NFe().infNFe().ide().classInfo(), &nfe200::TXMLIde::info);
  // Binding back must also give the inner nodes their 3.10 classes again. The member dhEmi proves
  // the point: the 2.00 ide has dEmi instead, and the text that class could not read is still
  // there.
  auto& again = nfe310::BindNfeProc310(doc);
  EXPECT_EQ(&again.NFe().infNFe().ide().classInfo(), &nfe310::TXMLIde::info);
  EXPECT_EQ(again.NFe().infNFe().ide().dhEmi(), "2016-06-14T08:30:00-03:00");
}

// Member orders as the layouts state them, read from the generated lists.
TEST(FiscalXmlLayouts, MemberOrderOfTheInterfaces) {
  // Both sides are views of strings that live as long as the program, so nothing is copied.
  struct Case {
    std::string_view generated;
    std::string_view stated;
  };
  // The lists are compared as whole strings, so order, case and the ", " separators all count. The
  // two TXMLIde rows show why order is worth checking: NFref closes the 3.10 list but stands right
  // after cMunFG in the 2.00 one.
  const Case cases[] = {
      {nfe310::TXMLProd::memberOrder,
       "cProd, cEAN, xProd, NCM, NVE, EXTIPI, CFOP, uCom, qCom, vUnCom, vProd, cEANTrib, uTrib, qTrib, vUnTrib, "
       "vFrete, vSeg, vDesc, vOutro, indTot, DI, detExport, xPed, nItemPed, nFCI, veicProd, med, arma, comb, nRECOPI"},
      {nfe310::TXMLInfNFe::memberOrder,
       "versao, Id, ide, emit, avulsa, dest, retirada, entrega, autXML, det, total, transp, cobr, pag, infAdic, "
       "exporta, compra, cana"},
      {nfe310::TXMLIde::memberOrder,
       "cUF, cNF, natOp, indPag, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, tpEmis, cDV, tpAmb, "
       "finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust, NFref"},
      {nfe310::TXMLDest::memberOrder,
       "CNPJ, CPF, idEstrangeiro, xNome, enderDest, indIEDest, IE, ISUF, IM, email"},
      {nfe310::TXMLCana::memberOrder, "safra, ref, forDia, qTotMes, qTotAnt, qTotGer, deduc, vFor, vTotDed, vLiqFor"},
      {nfe310::TXMLTIpi::memberOrder, "clEnq, CNPJProd, cSelo, qSelo, cEnq, IPITrib, IPINT"},
      {nfe200::TXMLIde::memberOrder,
       "cUF, cNF, natOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, hSaiEnt, tpNF, cMunFG, NFref, tpImp, tpEmis, cDV, "
       "tpAmb, finNFe, procEmi, verProc, dhCont, xJust"},
      {nfe200::TXMLDet::memberOrder, "nItem, prod, imposto, infAdProd"},
      {nfe200::TXMLTransp::memberOrder, "modFrete, transporta, retTransp, veicTransp, reboque, vagao, balsa, vol"},
      {nfe200::TXMLReferenceType::memberOrder, "Id, URI, Type, Transforms, DigestMethod, DigestValue"},
      {nfe200::TXMLTransformType::memberOrder, "Algorithm, XPath"},
      {nfe200::TXMLTProtNFe::memberOrder, "versao, infProt, Signature"},
      {cte104::TXMLVPrest::memberOrder, "vTPrest, vRec, Comp"},
      {cte104::TXMLContQt::memberOrder, "nCont, lacContQt, dPrev"},
      {cte104::TXMLRem::memberOrder, "CNPJ, CPF, IE, xNome, xFant, fone, enderReme, email, infNF, infNFe, infOutros"},
      {cte104::TXMLDocAnt::memberOrder, "emiDocAnt"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.generated, c.stated);
}

// Child nodes and lists have no write accessor; leaves and attributes have one.
template <class T>
concept HasVolSetter = requires(T& t) { t.set_vol(""); };
// These checks are templates because a requires expression yields false for a missing member only
// when the type is a template parameter. With a concrete class the same expression would not
// compile, so the negative checks below could not be written directly.
template <class T>
concept HasModFreteSetter = requires(T& t) { t.set_modFrete(""); };
// Evaluated by the compiler: if vol gained a setter or modFrete lost its own, the build would stop
// before any test ran.
static_assert(!HasVolSetter<nfe200::TXMLTransp> && HasModFreteSetter<nfe200::TXMLTransp>);
static_assert(!HasVolSetter<nfe310::TXMLTransp> && HasModFreteSetter<nfe310::TXMLTransp>);
// Only presence is asked for here, so a concrete type is enough; a missing setter breaks the build
// either way.
static_assert(requires(cte104::TXMLToma03& t) { t.set_toma(""); });
static_assert(requires(nfe310::TXMLObsCont& t) { t.set_xCampo(""); t.set_xTexto(""); });

}  // namespace
