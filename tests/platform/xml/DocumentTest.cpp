/*
 * Checks that an XML tree parsed from text or built by hand can be walked, edited and written back
 * without losing names, namespaces or text. Each test owns its document and reaches the tree
 * through light node handles that convert to false when there is no node. The tests that edit look
 * at the live tree first, and some then look at the serialized or reparsed text.
 */
#include "platform/xml/Document.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kNfe = "http://www.portalfiscal.inf.br/nfe";

TEST(XmlDocument, WalksChildrenIncludingTextInDocumentOrder) {
  // The leading blank counts as a node of its own, so the five children are text, b, comment,
  // CDATA and p:d, at indexes 0 to 4.
  xml::Document doc("<a xmlns='urn:x'> <b>1</b><!--c--><![CDATA[x<y]]><p:d xmlns:p='urn:p'/></a>");
  xml::Node root = doc.documentElement();
  EXPECT_EQ(root.name(), "a");
  EXPECT_EQ(root.namespaceUri(), "urn:x");
  std::vector<std::string> names;
  for (xml::Node c = root.firstChild(); c; c = c.nextSibling()) names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"#text", "b", "#comment", "#cdata-section", "p:d"}));
  EXPECT_EQ(root.childCount(), 5u);
  EXPECT_EQ(root.child(1).text(), "1");
  EXPECT_EQ(root.child(1).namespaceUri(), "urn:x");
  EXPECT_EQ(root.child(3).text(), "x<y");
  EXPECT_EQ(root.child(4).localName(), "d");
  EXPECT_EQ(root.child(4).prefix(), "p");
  EXPECT_EQ(root.child(4).namespaceUri(), "urn:p");
  EXPECT_EQ(root.child(4).parent(), root);
  EXPECT_FALSE(root.parent());
  EXPECT_EQ(root.firstElement("d", "urn:p"), root.child(4));
  // Lookup compares the local name and the namespace together: the only d lies in urn:p, so urn:x
  // finds nothing.
  EXPECT_FALSE(root.firstElement("d", "urn:x"));
  EXPECT_EQ(root.child(4).indexInParent(), 4);
}

TEST(XmlDocument, AttributesByQualifiedOrLocalName) {
  xml::Document doc("<a xmlns:q='urn:q' versao='4.00' q:Id='N1'/>");
  xml::Node a = doc.documentElement();
  EXPECT_EQ(a.attribute("versao").value_or("?"), "4.00");
  // A bare name also matches the local part of a prefixed attribute, while letter case still
  // counts: "Id" finds q:Id and "id" does not.
  EXPECT_EQ(a.attribute("Id").value_or("?"), "N1");
  EXPECT_EQ(a.attribute("q:Id").value_or("?"), "N1");
  EXPECT_FALSE(a.attribute("id"));
  a.setAttribute("versao", "3.10 & x");
  a.setAttribute("novo", "");
  // The three are versao, q:Id and novo, since xmlns:q is not listed as an attribute. Setting
  // versao again kept its place, which leaves q:Id at index 1.
  ASSERT_EQ(a.attributes().size(), 3u);
  EXPECT_EQ(a.attributes()[1].namespaceUri, "urn:q");
  EXPECT_EQ(a.attribute("versao").value(), "3.10 & x");
  a.removeAttribute("novo");
  EXPECT_FALSE(a.hasAttribute("novo"));
  EXPECT_NE(a.serialize().find("versao=\"3.10 &amp; x\""), std::string::npos);
}

TEST(XmlDocument, CreatedElementsTakeTheNamespaceInScope) {
  xml::Document doc;
  xml::Node env = doc.createDocumentElement("soap:Envelope", "http://schemas.xmlsoap.org/soap/envelope/");
  xml::Node body = env.appendElement("soap:Body", "http://schemas.xmlsoap.org/soap/envelope/");
  xml::Node msg = body.appendElement("nfeDadosMsg", kNfe);
  xml::Node inner = msg.appendElement("xNome", kNfe);
  // An element in no namespace below a default one has to stay so after saving and reparsing,
  // which the check on child(2) proves.
  xml::Node bare = msg.appendElement("semNs", "");
  inner.setText("A & B <c>");
  msg.insertElement(0, "first", kNfe);
  // An index past the end appends. The order becomes first, xNome, semNs, last, hence the indexes
  // 1 and 2 used after reparsing.
  msg.insertElement(99, "last", kNfe);
  EXPECT_EQ(body.prefix(), "soap");
  EXPECT_EQ(inner.namespaceUri(), kNfe);
  EXPECT_EQ(bare.namespaceUri(), "");
  EXPECT_EQ(msg.child(0).name(), "first");
  EXPECT_EQ(msg.lastChild().name(), "last");
  // An empty prefix means the default namespace. It differs from no result, which value_or would
  // turn into "?".
  EXPECT_EQ(msg.lookupPrefix(kNfe).value_or("?"), "");
  EXPECT_EQ(msg.lookupNamespace("soap").value_or("?"), "http://schemas.xmlsoap.org/soap/envelope/");

  std::string text = doc.saveXml();
  xml::Document again(text);
  xml::Node m = again.documentElement().firstChild().firstChild();
  EXPECT_EQ(m.namespaceUri(), kNfe);
  EXPECT_EQ(m.child(1).text(), "A & B <c>");
  EXPECT_EQ(m.child(2).namespaceUri(), "");
  EXPECT_EQ(m.childCount(), 4u);
}

TEST(XmlDocument, TextNodesAreNotMergedAndRemoveDetaches) {
  xml::Document doc("<a/>");
  xml::Node a = doc.documentElement();
  a.appendText("x");
  a.appendText("y");
  EXPECT_EQ(a.childCount(), 2u);
  EXPECT_EQ(a.text(), "xy");
  xml::Node first = a.firstChild();
  first.remove();
  // Removing a node also empties the handle it was called on, so the handle must not be used for
  // further reads.
  EXPECT_FALSE(first);
  EXPECT_EQ(a.text(), "y");
  a.setText("z");
  EXPECT_EQ(a.childCount(), 1u);
  EXPECT_EQ(a.serialize(), "<a>z</a>");
}

TEST(XmlDocument, DeclaredEncodingsComeOutAsUtf8) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // The Latin-1 bytes E7 and E3 each become two bytes, C3 A7 and C3 A3. UTF-8 input passes through
  // unchanged, and a leading byte order mark is not part of the text.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Aten\xE7\xE3o</a>", "Aten\xC3\xA7\xC3\xA3o"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Aten\xC3\xA7\xC3\xA3o</a>", "Aten\xC3\xA7\xC3\xA3o"},
      {"\xEF\xBB\xBF<a>x</a>", "x"},
  };
  for (const auto& c : cases) {
    xml::Document doc(c.text);
    EXPECT_EQ(doc.documentElement().text(), c.expected);
  }
}

TEST(XmlDocument, ReloadReplacesTreeAndBadTextKeepsIt) {
  xml::Document doc("<a> 12.50 </a>");
  auto gen = doc.generation();
  EXPECT_EQ(doc.documentElement().text(), " 12.50 ");
  // A failed load must leave both the old tree and its generation number alone. Only the later
  // successful load changes the number.
  EXPECT_THROW(doc.loadXml("<b>"), xml::ParseError);
  EXPECT_EQ(doc.documentElement().name(), "a");
  EXPECT_EQ(doc.generation(), gen);
  doc.loadXml("<b/>");
  EXPECT_EQ(doc.documentElement().name(), "b");
  EXPECT_NE(doc.generation(), gen);
  doc.clear();
  EXPECT_FALSE(doc.active());
  EXPECT_FALSE(doc.documentElement());
}

}  // namespace
