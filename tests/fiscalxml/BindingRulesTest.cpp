// The binding rules every layout shares, shown through the CT-e and NF-e trees.
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe400.h"
#include "tests/fiscalxml/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscalxml_test::errorOf;
using fiscalxml_test::fixture;

constexpr const char* kCteNs = "http://www.portalfiscal.inf.br/cte";

// Lists the qualified names of the element children, skipping text and comments. It walks the DOM
// and not the bound members, because reading an absent member would create it and change the very
// list being checked.
std::vector<std::string> elementNames(xml::bind::BoundNode& n) {
  std::vector<std::string> out;
  for (xml::Node c = n.dom().firstChild(); c; c = c.nextSibling())
    if (c.isElement()) out.push_back(c.name());
  return out;
}

// The namespace is compared without regard to case and the prefix is ignored, but the local name
// must match exactly.
TEST(FiscalXmlBinding, RootBindsOnlyItsNameInItsNamespace) {
  struct Case {
    const char* label;
    std::string text;
    const char* error;  // null: binds
  };
  const Case cases[] = {
      {"cteProc in the CT-e namespace", "<cteProc xmlns='http://www.portalfiscal.inf.br/cte' versao='2.00'/>", nullptr},
      {"namespace differing in case", "<cteProc xmlns='HTTP://www.PortalFiscal.inf.br/CTE' versao='2.00'/>", nullptr},
      {"prefixed root", "<c:cteProc xmlns:c='http://www.portalfiscal.inf.br/cte' versao='2.00'/>", nullptr},
      {"unwrapped CTe", "<CTe xmlns='http://www.portalfiscal.inf.br/cte'/>", "Interface not supported"},
      {"no namespace", "<cteProc versao='2.00'/>", "Interface not supported"},
      {"other namespace", "<cteProc xmlns='http://www.portalfiscal.inf.br/nfe'/>", "Interface not supported"},
      {"name in other case", "<CteProc xmlns='http://www.portalfiscal.inf.br/cte'/>", "Interface not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    xml::bind::BoundDocument doc(c.text);
    if (c.error) {
      // errorOf gives "(no error)" when nothing is raised, so a root that binds by mistake shows
      // up as a plain text mismatch.
      EXPECT_EQ(errorOf([&] { cte200::BindCteProc200(doc); }), c.error);
    } else {
      EXPECT_EQ(cte200::BindCteProc200(doc).versao(), "2.00");
    }
  }
}

TEST(FiscalXmlBinding, EmptyDocumentGetsItsRootAndBadTextReportsTheLine) {
  xml::bind::BoundDocument empty;
  auto& root = cte200::BindCteProc200(empty);
  EXPECT_EQ(root.namespaceURI(), kCteNs);
  // Each step of this chain is missing from the empty document and is created on the way, down to
  // the attribute, which reads as an empty string.
  EXPECT_EQ(root.CTe().infCte().versao(), "");

  xml::bind::BoundDocument bad("<cteProc xmlns='http://www.portalfiscal.inf.br/cte'>\n<CTe>\n</cteProc>");
  try {
    cte200::BindCteProc200(bad);
    FAIL();
  } catch (const xml::ParseError& e) {
    EXPECT_EQ(e.line(), 3);
  }
}

// With automatic creation on, which is the default, reading is not free of side effects: an absent
// leaf is added to the document and then read as empty.
TEST(FiscalXmlBinding, AbsentLeafIsCreatedOnceAsLastChild) {
  xml::bind::BoundDocument doc(fixture("cte200_normal.xml"));
  auto& dest = cte200::BindCteProc200(doc).CTe().infCte().dest();
  EXPECT_EQ(dest.CPF(), "12345678909");
  // Read twice on purpose. The first read creates the element and the second must find it, which
  // the count of one below confirms.
  EXPECT_EQ(dest.CNPJ(), "");
  EXPECT_EQ(dest.CNPJ(), "");
  auto names = elementNames(dest);
  EXPECT_EQ(names.back(), "CNPJ");
  EXPECT_EQ(std::count(names.begin(), names.end(), "CNPJ"), 1);
  // The check uses the last DOM node and not the last element, so the new leaf comes after any
  // closing white space. It also takes the namespace of its parent.
  EXPECT_EQ(dest.dom().lastChild().namespaceUri(), kCteNs);
  // The created element and attribute stay in the document in memory.
  auto& modal = cte200::BindCteProc200(doc).CTe().infCte().infCTeNorm().infModal();
  EXPECT_EQ(modal.versaoModal(), "2.00");
  auto& ide = cte200::BindCteProc200(doc).CTe().infCte().ide();
  EXPECT_EQ(ide.toma03().toma(), "");
  EXPECT_EQ(elementNames(ide).back(), "toma03");
  // The created leaf is written as a start and end tag pair, not as a self-closed tag.
  EXPECT_NE(doc.xml().find("<CNPJ></CNPJ>"), std::string::npos);
}

// With creation off, a missing leaf, group or attribute raises an error that names the node itself
// and not the path to it.
TEST(FiscalXmlBinding, AutoCreationOffNamesTheMissingNode) {
  xml::bind::BoundDocument doc(fixture("cte200_normal.xml"));
  doc.setNodeAutoCreate(false);
  auto& infCte = cte200::BindCteProc200(doc).CTe().infCte();
  EXPECT_EQ(infCte.emit().xNome(), "Transportadora Gelada Ltda");
  EXPECT_EQ(errorOf([&] { infCte.dest().enderDest().xCpl(); }), "Node \"xCpl\" not found");
  EXPECT_EQ(errorOf([&] { infCte.rem().xFant(); }), "Node \"xFant\" not found");
  EXPECT_EQ(errorOf([&] { infCte.exped(); }), "Node \"exped\" not found");
  // The counterpart of the failing reads: this whole path exists in the fixture, so the same
  // setting lets it through.
  EXPECT_EQ(errorOf([&] { infCte.infCTeNorm().cobr().fat().nFat(); }), "(no error)");
  EXPECT_EQ(errorOf([&] { infCte.ide().toma4().enderToma().attribute("x"); }), "Node \"x\" not found");
  // Repeats the check on another layout, with an emit that is present but empty, to show that the
  // rule belongs to the shared binding and not to one tree.
  xml::bind::BoundDocument noName("<nfeProc xmlns='http://www.portalfiscal.inf.br/nfe'><NFe><infNFe><emit/></infNFe></NFe></nfeProc>");
  noName.setNodeAutoCreate(false);
  EXPECT_EQ(errorOf([&] { nfe400::BindNfeProc400(noName).NFe().infNFe().emit().xNome(); }), "Node \"xNome\" not found");
}

// An element reads as text when it has no child or exactly one text or CDATA child. Blanks are not
// trimmed, and anything more is an error instead of a partial value.
TEST(FiscalXmlBinding, TextIsTheSingleTextOrCDataChildUnchanged) {
  struct Case {
    const char* label;
    const char* vBC;     // the content of vBC in the document
    const char* result;  // the read, or the error text
  };
  const Case cases[] = {
      {"blanks kept", " 12.50 ", " 12.50 "},
      {"cdata", "<![CDATA[1<2]]>", "1<2"},
      {"empty element", "", ""},
      {"entity reference", "A &amp; B", "A & B"},
      {"holds an element", "<x>1</x>", "Element \"vBC\" does not contain a single text node"},
      {"text and comment", "1<!--c-->", "Element \"vBC\" does not contain a single text node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The row's content is pasted in as raw markup, which lets a row supply CDATA, an entity, a
    // child element or a comment.
    xml::bind::BoundDocument doc(std::string("<cteProc xmlns='http://www.portalfiscal.inf.br/cte'><CTe><infCte><imp><ICMS>"
                                             "<ICMS00><vBC>") + c.vBC + "</vBC></ICMS00></ICMS></imp></infCte></CTe></cteProc>");
    auto& g = cte200::BindCteProc200(doc).CTe().infCte().imp().ICMS().ICMS00();
    // Holds either the value or the error text, so one expected column serves both outcomes.
    std::string got;
    try {
      got = g.vBC();
    } catch (const xml::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.result);
  }
}

// The writes are checked on a second document parsed from the output, so what is compared is the
// saved text and not objects still in memory.
TEST(FiscalXmlBinding, WritesReplaceTextAndAddAbsentAttributes) {
  xml::bind::BoundDocument doc(fixture("cte200_normal.xml"));
  auto& infCte = cte200::BindCteProc200(doc).CTe().infCte();
  // The ampersand has to be escaped on output and the outer blanks kept, or the value would not
  // come back the same.
  infCte.vPrest().set_vTPrest(" 1 & 2 ");
  infCte.vPrest().set_vRec("");
  // The fixture has no infAdFisco, so the write creates it as the last element of imp, just as a
  // read would.
  infCte.imp().set_infAdFisco("novo");
  infCte.infCTeNorm().infModal().set_versaoModal("3.00");
  infCte.ide().toma4().enderToma().setAttribute("extra", "x");
  std::string text = doc.xml();
  xml::bind::BoundDocument again(text);
  auto& back = cte200::BindCteProc200(again).CTe().infCte();
  EXPECT_EQ(back.vPrest().vTPrest(), " 1 & 2 ");
  EXPECT_EQ(back.vPrest().vRec(), "");
  EXPECT_EQ(back.imp().infAdFisco(), "novo");
  EXPECT_EQ(elementNames(back.imp()).back(), "infAdFisco");
  EXPECT_EQ(back.infCTeNorm().infModal().versaoModal(), "3.00");
  EXPECT_EQ(back.ide().toma4().enderToma().attribute("extra"), "x");
}

TEST(FiscalXmlBinding, ListsFollowTheDocumentOrderAndEveryChange) {
  // Three Comp among other children; the list sees only them, in document order.
  xml::bind::BoundDocument doc(
      "<cteProc xmlns='http://www.portalfiscal.inf.br/cte'><CTe><infCte><vPrest>"
      "<Comp><xNome>A</xNome></Comp><vTPrest>1</vTPrest><Comp><xNome>B</xNome></Comp>"
      "<!--x--><vRec>1</vRec><Comp><xNome>C</xNome></Comp><Comp xmlns='urn:other'><xNome>X</xNome></Comp>"
      "</vPrest></infCte></CTe></cteProc>");
  auto& vPrest = cte200::BindCteProc200(doc).CTe().infCte().vPrest();
  // The list is taken once and kept. Every count and index below goes through this same reference,
  // so it must follow each change without being fetched again.
  auto& comp = vPrest.Comp();
  EXPECT_EQ(&comp, &vPrest.Comp());
  ASSERT_EQ(comp.count(), 3);
  EXPECT_EQ(comp.item(0).xNome(), "A");
  EXPECT_EQ(comp.item(1).xNome(), "B");
  EXPECT_EQ(comp.item(2).xNome(), "C");
  // Reading outside 0 to count - 1 raises an error with the index in it; lists do not create items
  // on access the way single members do.
  EXPECT_EQ(errorOf([&] { comp.item(3); }), "List index out of bounds (3)");
  EXPECT_EQ(errorOf([&] { comp.item(-1); }), "List index out of bounds (-1)");

  // Add appends at the very end of vPrest, after the Comp of the other namespace, which the list
  // does not count. The new item is therefore number 3.
  comp.Add().set_xNome("D");
  EXPECT_EQ(vPrest.dom().lastChild().localName(), "Comp");
  EXPECT_EQ(comp.item(3).xNome(), "D");
  auto& inserted = comp.Insert(1);
  inserted.set_xNome("I");
  // The new element becomes child 1 of vPrest, straight after A and ahead of vTPrest, and not
  // directly before B. The list order is the same either way.
  EXPECT_EQ(vPrest.dom().child(1).raw(), inserted.dom().raw());
  EXPECT_EQ(comp.item(1).xNome(), "I");  // document order: A, I, B, C, D
  EXPECT_EQ(comp.count(), 5);
  // An index past the end appends instead of raising, unlike item(). The list is now A, I, B, C,
  // D, E, so the new item is number 5.
  comp.Insert(99).set_xNome("E");
  EXPECT_EQ(comp.item(5).xNome(), "E");

  EXPECT_EQ(comp.remove(comp.item(2)), 2);  // B
  comp.deleteAt(0);                         // A
  EXPECT_EQ(comp.count(), 4);
  EXPECT_EQ(comp.item(0).xNome(), "I");
  EXPECT_EQ(vPrest.vTPrest(), "1");
  // clear removes only the nodes the list counts. The siblings and the Comp in the other namespace
  // stay in the document.
  comp.clear();
  EXPECT_EQ(comp.count(), 0);
  EXPECT_EQ(vPrest.vRec(), "1");
  EXPECT_NE(doc.xml().find("urn:other"), std::string::npos);
}

// Members are looked up by local name and namespace, so the same accessors work with a prefix, and
// new nodes take over the prefix of their parent.
TEST(FiscalXmlBinding, PrefixedDocumentsReadAndCreateWithTheirPrefix) {
  xml::bind::BoundDocument doc(
      "<c:cteProc xmlns:c='http://www.portalfiscal.inf.br/cte' versao='2.00'><c:CTe><c:infCte><c:vPrest>"
      "<c:vTPrest>10.00</c:vTPrest><c:Comp><c:xNome>A</c:xNome></c:Comp></c:vPrest></c:infCte></c:CTe></c:cteProc>");
  auto& vPrest = cte200::BindCteProc200(doc).CTe().infCte().vPrest();
  EXPECT_EQ(vPrest.vTPrest(), "10.00");
  EXPECT_EQ(vPrest.Comp().count(), 1);
  EXPECT_EQ(vPrest.Comp().Add().nodeName(), "c:Comp");
  EXPECT_EQ(vPrest.vRec(), "");
  EXPECT_EQ(vPrest.dom().lastChild().name(), "c:vRec");
  EXPECT_EQ(vPrest.Comp().count(), 2);
  // Parsing the output again proves that the added Comp really belongs to the CT-e namespace;
  // otherwise the list would find only one.
  xml::bind::BoundDocument again(doc.xml());
  EXPECT_EQ(cte200::BindCteProc200(again).CTe().infCte().vPrest().Comp().count(), 2);
}

TEST(FiscalXmlBinding, TextItemsAndListElements) {
  xml::bind::BoundDocument doc(fixture("nfe400_goods.xml"));
  auto& infNFe = nfe400::BindNfeProc400(doc).NFe().infNFe();
  // NVE repeats as bare text, so item() gives strings and not bound objects, while Add and Insert
  // take the text and return the new node.
  auto& nve = infNFe.det().item(0).prod().NVE();
  ASSERT_EQ(nve.count(), 2);
  EXPECT_EQ(nve.item(0), "AA0001");
  EXPECT_EQ(nve.item(1), "AB0002");
  xml::bind::BoundNode& added = nve.Add("ZZ0009");
  EXPECT_EQ(added.localName(), "NVE");
  EXPECT_EQ(nve.item(2), "ZZ0009");
  EXPECT_EQ(nve.Insert(0, "FIRST").text(), "FIRST");
  EXPECT_EQ(nve.item(0), "FIRST");
  EXPECT_EQ(infNFe.det().item(1).prod().NVE().count(), 0);

  xml::bind::BoundDocument cte(fixture("cte200_normal.xml"));
  auto& docAnt = cte200::BindCteProc200(cte).CTe().infCte().infCTeNorm().docAnt();
  ASSERT_EQ(docAnt.count(), 2);
  EXPECT_EQ(docAnt.item(0).xNome(), "Primeiro Emitente");
  // The two kinds of identification under one idDocAnt are separate lists. Each counts only its
  // own element name, so one can hold three while the other is empty.
  EXPECT_EQ(docAnt.item(0).idDocAnt().item(0).idDocAntEle().count(), 3);
  EXPECT_EQ(docAnt.item(0).idDocAnt().item(0).idDocAntPap().count(), 0);
  EXPECT_EQ(docAnt.item(1).idDocAnt().item(0).idDocAntPap().item(0).nDoc(), "77");
  docAnt.Add().set_xNome("Terceiro");
  EXPECT_EQ(docAnt.count(), 3);
  EXPECT_EQ(docAnt.item(2).xNome(), "Terceiro");
}

// Signature() searches the namespace of NFe, and the real signature is in the XML-DSig one. The
// read therefore misses it and adds an empty element to the document.
TEST(FiscalXmlBinding, SignatureInTheDsigNamespaceIsNotFoundByItsMember) {
  xml::bind::BoundDocument doc(fixture("nfe400_goods.xml"));
  auto& nfe = nfe400::BindNfeProc400(doc).NFe();
  auto& sig = nfe.Signature();
  EXPECT_EQ(sig.namespaceURI(), nfe400::kNamespace);
  EXPECT_EQ(sig.SignedInfo().Reference().DigestValue(), "");
  // The document's own signature stays where it was, untouched; the read appended a new one.
  xml::Node first = nfe.dom().firstElement("Signature", "http://www.w3.org/2000/09/xmldsig#");
  ASSERT_TRUE(first);
  EXPECT_EQ(nfe.dom().lastChild().raw(), sig.dom().raw());
  // A second read finds the element the first one created, so repeated reads do not pile up
  // signatures.
  EXPECT_EQ(&nfe.Signature(), &sig);
  // A signature in the holder's namespace is found and bound.
  xml::bind::BoundDocument own(
      "<nfeProc xmlns='http://www.portalfiscal.inf.br/nfe'><NFe><Signature Id='s'><SignedInfo><Reference URI='#x'>"
      "<Transforms><Transform Algorithm='a1'><XPath>p1</XPath></Transform><Transform Algorithm='a2'/></Transforms>"
      "<DigestValue>dv</DigestValue></Reference></SignedInfo><KeyInfo><X509Data><X509Certificate>c1</X509Certificate>"
      "<X509Certificate>c2</X509Certificate></X509Data></KeyInfo></Signature></NFe></nfeProc>");
  auto& s = nfe400::BindNfeProc400(own).NFe().Signature();
  EXPECT_EQ(s.Id(), "s");
  auto& ref = s.SignedInfo().Reference();
  EXPECT_EQ(ref.URI(), "#x");
  EXPECT_EQ(ref.DigestValue(), "dv");
  ASSERT_EQ(ref.Transforms().count(), 2);
  // A Transform is itself a list of its XPath texts as well as an item of Transforms, hence the
  // two item calls.
  EXPECT_EQ(ref.Transforms().item(0).item(0), "p1");
  EXPECT_EQ(ref.Transforms().item(1).Algorithm(), "a2");
  EXPECT_EQ(ref.Transforms().item(1).count(), 0);
  ref.Transforms().item(1).Add("novo");
  EXPECT_EQ(ref.Transforms().item(1).item(0), "novo");
  // The member is a single leaf, so with two certificates present it gives the first.
  EXPECT_EQ(s.KeyInfo().X509Data().X509Certificate(), "c1");
  EXPECT_EQ(s.SignatureValue().Id(), "");
}

// Binding again drops the bound objects but keeps the DOM. References from an earlier bind are not
// to be used afterwards; here first is left alone once second exists.
TEST(FiscalXmlBinding, RebindingDropsObjectsAndReplacesTheRootClass) {
  xml::bind::BoundDocument doc(fixture("cte200_normal.xml"));
  auto* first = &cte200::BindCteProc200(doc);
  first->CTe().infCte().dest().CNPJ();  // creates an element in memory
  auto& second = cte200::BindCteProc200(doc);
  EXPECT_EQ(second.CTe().infCte().ide().nCT(), "567");
  EXPECT_EQ(second.CTe().infCte().dest().CNPJ(), "");
  EXPECT_EQ(elementNames(second.CTe().infCte().dest()).back(), "CNPJ");
  doc.setXml(fixture("cte200_annulment.xml"));
  // New text makes the document inactive until the next bind, which then reads the new content.
  EXPECT_FALSE(doc.active());
  EXPECT_EQ(cte200::BindCteProc200(doc).CTe().infCte().infCteAnu().dEmi(), "2024-12-01");
  // Binding the same root name and namespace with another class replaces the entry.
  xml::bind::BoundDocument nfe(fixture("nfe400_goods.xml"));
  EXPECT_EQ(nfe400::BindNfeProc400(nfe).versao(), "4.00");
  // The class given here decides how the root is bound, even one from another layout. The last
  // bind wins, so plain is checked before the next line puts the NF-e class back.
  auto& plain = nfe.getDocBinding("nfeProc", cte200::TXMLCteProc::info, nfe400::kNamespace);
  EXPECT_EQ(&plain.classInfo(), &cte200::TXMLCteProc::info);
  EXPECT_EQ(&nfe400::BindNfeProc400(nfe).classInfo(), &nfe400::TXMLTNfeProc::info);
}

TEST(FiscalXmlBinding, GenericOperationsWalkBoundSiblings) {
  xml::bind::BoundDocument doc(fixture("nfe400_goods.xml"));
  auto& cobr = nfe400::BindNfeProc400(doc).NFe().infNFe().cobr();
  std::vector<std::string> dups;
  // dup() reaches only the first instalment, so the others are found by walking the siblings from
  // it.
  for (xml::bind::BoundNode* n = cobr.findChild("dup"); n; n = n->nextSibling()) {
    // nextSibling returns nodes of every type, including the white space between elements, and the
    // cast below accepts only a dup.
    if (n->nodeType() != xml::NodeType::Element || n->localName() != "dup") continue;
    auto& dup = xml::bind::as<nfe400::TXMLDup>(*n);
    dups.push_back(dup.nDup() + "/" + dup.child("vDup").text());
  }
  EXPECT_EQ(dups, (std::vector<std::string>{"001/9666.66", "002/9666.67", "003/9666.67"}));
  EXPECT_EQ(&cobr.dup(), cobr.findChild("dup"));
  EXPECT_EQ(cobr.parentNode()->localName(), "infNFe");
  // childAt counts text nodes too, so index 0 is the white space before the first element.
  EXPECT_EQ(cobr.childAt(0).nodeType(), xml::NodeType::Text);
  // as raises when the object has another class, while asOrNull answers the same question with a
  // null pointer.
  EXPECT_EQ(errorOf([&] { xml::bind::as<nfe400::TXMLFat>(cobr.dup()); }), "Interface not supported");
  EXPECT_EQ(xml::bind::asOrNull<nfe400::TXMLFat>(&cobr.dup()), nullptr);
}

TEST(FiscalXmlBinding, AChildIsFoundByItsWholeLocalOrQualifiedNameOnly) {
  // The names are chosen to contain one another: vUn is the start of vUnCom. A comparison that
  // stopped at the shorter length would return the wrong child for vUn or find one for vU.
  xml::bind::BoundDocument plain("<prod><vUnCom>1</vUnCom><vUn>2</vUn><x>3</x></prod>");
  xml::bind::BoundDocument prefixed(
      "<c:vPrest xmlns:c='http://www.portalfiscal.inf.br/cte'><c:vTPrest>4</c:vTPrest><c:v>5</c:v></c:vPrest>");
  const struct {
    xml::bind::BoundDocument& doc;
    const char* name;
    const char* text;  // nullptr: no child of that name
  } casos[] = {
      {plain, "vUn", "2"},          {plain, "vUnCom", "1"},       {plain, "x", "3"},
      {plain, "vU", nullptr},       {plain, "vUnComX", nullptr},  {plain, "", nullptr},
      {plain, "X", nullptr},        {prefixed, "vTPrest", "4"},   {prefixed, "c:vTPrest", "4"},
      {prefixed, "c:v", "5"},       {prefixed, "c:vT", nullptr},  {prefixed, "d:vTPrest", nullptr},
      {prefixed, "c:", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.name);
    // findChild gives null for an absent name and creates nothing, although creation is on. The
    // rows can therefore share the two documents without affecting each other.
    xml::bind::BoundNode* achado = c.doc.documentElement()->findChild(c.name);
    if (!c.text) {
      EXPECT_EQ(achado, nullptr);
      continue;
    }
    ASSERT_NE(achado, nullptr);
    EXPECT_EQ(achado->text(), c.text);
  }
}

}  // namespace
