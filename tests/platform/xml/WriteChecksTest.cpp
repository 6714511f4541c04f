// The builders never make a tree that saveXml would write as a document the parser refuses.
#include "platform/xml/Document.h"
#include "platform/xml/bind/BoundDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A case is one change to the root element, given as a function so that every case can run on a
// fresh document.
struct Write {
  const char* label;
  std::function<void(xml::Node&)> build;
  const char* refusal;  // part of the error text; null: written and read back
};

TEST(XmlWriteChecks, WhatTheParserWouldRefuseIsRefusedWhenBuilt) {
  // The NUL case passes its length, since a plain literal would end at the NUL. "NF\x0B" is split
  // from "e" because e is a hex digit and would join the escape. Byte 5 counts from 1: "Aten"
  // fills four bytes and E7 is the fifth.
  const Write cases[] = {
      {"comment with --", [](xml::Node& a) { a.appendComment("a -- b"); }, "holds \"--\""},
      {"comment ending in -", [](xml::Node& a) { a.appendComment("fim-"); }, "ends in '-'"},
      {"comment with a control character", [](xml::Node& a) { a.appendComment("x\x01y"); }, "U+0001"},
      {"plain comment", [](xml::Node& a) { a.appendComment(" - a - b "); }, nullptr},
      {"text with a control character", [](xml::Node& a) { a.appendText("NF\x0B" "e"); }, "U+000B"},
      {"text set with NUL", [](xml::Node& a) { a.setText(std::string("a\0b", 3)); }, "U+0000"},
      {"text with malformed UTF-8", [](xml::Node& a) { a.setText("Aten\xE7\xE3o"); }, "not valid UTF-8 (byte 5)"},
      {"text with U+FFFF", [](xml::Node& a) { a.setText("\xEF\xBF\xBF"); }, "U+FFFF"},
      {"text with an encoded surrogate", [](xml::Node& a) { a.setText("\xED\xA0\x80"); }, "not valid UTF-8"},
      {"text with tab, LF, CR, accents and markup", [](xml::Node& a) { a.setText("\t1\n2\r3 <&> \xC3\xA7\xF0\x9F\x90\x82"); },
       nullptr},
      {"attribute with a control character", [](xml::Node& a) { a.setAttribute("v", "1\x1F"); }, "U+001F"},
      {"attribute with tab, LF and CR", [](xml::Node& a) { a.setAttribute("v", "1\t2\n3\r\"'"); }, nullptr},
      {"attribute with an undeclared prefix", [](xml::Node& a) { a.setAttribute("xsi:nil", "true"); },
       "prefix is not declared"},
      {"attribute name that is none", [](xml::Node& a) { a.setAttribute("1x", "v"); }, "no qualified XML name"},
      {"element name with a space", [](xml::Node& a) { a.appendElement("a b", ""); }, "no qualified XML name"},
      {"CDATA holding its end", [](xml::Node& a) { a.appendCData("x]]>y"); }, "holds \"]]>\""},
      {"CDATA with markup", [](xml::Node& a) { a.appendCData("<b>&</b>"); }, nullptr},
      {"comment set through its node", [](xml::Node& a) { a.firstChild().setText("a--b"); }, "holds \"--\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    xml::Document doc("<a xmlns:p='urn:p' p:k='1'><!--ok--></a>");
    xml::Node a = doc.documentElement();
    // Taken before the change, so that a refused one can be shown to have altered nothing.
    const std::string before = doc.saveXml();
    try {
      c.build(a);
      EXPECT_EQ(c.refusal, nullptr) << "written: " << doc.saveXml();
      // Writing the reread tree must give the same text. A raw CR in text, or a raw tab in an
      // attribute, would be normalized by the parser and show up as a difference here.
      xml::Document again(doc.saveXml());
      EXPECT_EQ(again.saveXml(), doc.saveXml());
    } catch (const xml::ParseError& e) {
      // ParseError has its own handler ahead of the general one, so a failed read-back is not
      // mistaken for a refusal by the builder.
      ADD_FAILURE() << "written but not read back: " << e.what() << "\n" << doc.saveXml();
    } catch (const xml::Error& e) {
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      EXPECT_EQ(doc.saveXml(), before) << "a refused write leaves the tree as it was";
    }
  }
}

TEST(XmlWriteChecks, BoundNodesRefuseTheSameTexts) {
  xml::bind::BoundDocument doc("<a><b>1</b></a>");
  xml::bind::BoundNode& root = *doc.documentElement();
  EXPECT_THROW(root.child("b").setText("x\x02"), xml::Error);
  EXPECT_THROW(root.setAttribute("v", "\x07"), xml::Error);
  // Asking for a child that does not exist creates it, so its name has to pass the same check as
  // in appendElement.
  EXPECT_THROW(root.child("c d"), xml::Error);
  EXPECT_EQ(root.child("b").text(), "1");
  root.child("b").setText("2 & 3");
  // The root's text joins that of its descendants. Getting exactly "2 & 3" shows that the refused
  // writes left no text behind and that the ampersand survived the round trip.
  EXPECT_EQ(xml::Document(doc.xml()).documentElement().text(), "2 & 3");
}

}  // namespace
