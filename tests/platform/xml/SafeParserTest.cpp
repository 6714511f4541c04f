#include "platform/xml/Document.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct BadText {
  const char* label;
  std::string text;
  int line;
  const char* reasonPart;
};

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

const char* kLaughs =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE lolz [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
    " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
    " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
    " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
    " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
    "]>\n"
    "<lolz>&lol9;</lolz>\n";

TEST(XmlSafeParse, RefusesOrReportsWithLineNumber) {
  const BadText cases[] = {
      {"unclosed", "<nfeProc>\n  <NFe>\n  </nfe>\n</nfeProc>", 3, "mismatch"},
      {"garbage after root", "<a/>\n<b/>", 2, "Extra content"},
      {"empty", "", 1, "empty"},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE x [\n<!ENTITY e SYSTEM \"file:///etc/passwd\">\n]>\n<x>&e;</x>", 3,
       "Entity declarations are not allowed"},
      {"parameter entity",
       "<!DOCTYPE x [\n<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x.dtd\"> %p;\n]>\n<x/>", 2,
       "Entity declarations are not allowed"},
      {"billion laughs", kLaughs, 3, "Entity declarations are not allowed"},
      {"too deep", nested(300), 1, "nested too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto start = std::chrono::steady_clock::now();
    try {
      xml::Document doc(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const xml::ParseError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.reasonPart), std::string::npos) << e.reason();
      EXPECT_NE(std::string(e.what()).find("Line: " + std::to_string(c.line)), std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST(XmlSafeParse, NearTextIsTheOffendingLine) {
  try {
    xml::Document doc("<a>\n<b x=1/>\n</a>");
    FAIL();
  } catch (const xml::ParseError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.nearText(), "<b x=1/>");
  }
}

TEST(XmlSafeParse, DepthLimitIsAnOptionAndDoctypeWithoutEntitiesIsHarmless) {
  xml::ParseOptions shallow;
  shallow.maxDepth = 3;
  EXPECT_NO_THROW(xml::Document(nested(3), shallow));
  EXPECT_THROW(xml::Document(nested(4), shallow), xml::ParseError);
  // An external DTD is never fetched: the parse succeeds without it.
  xml::Document doc("<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a>&amp;</a>");
  EXPECT_EQ(doc.documentElement().text(), "&");
}

}  // namespace
