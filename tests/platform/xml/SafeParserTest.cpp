/*
 * Feeds malformed, hostile and oversized texts to the document constructor and checks that each is
 * refused with a ParseError naming the right cause. Most tests run a table of cases, where a null
 * limit or a line of 0 marks a text that must parse. Several also bound the elapsed time, because
 * a refusal that comes after expanding, fetching or building everything would be no protection.
 * Limits come from ParseOptions, and default options apply when a test passes none.
 */
#include "platform/xml/Document.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The line is counted from 1, and reasonPart needs to be only a fragment of the reported reason.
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
      // This records a failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "parsed";
    } catch (const xml::ParseError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.reasonPart), std::string::npos) << e.reason();
      EXPECT_NE(std::string(e.what()).find("Line: " + std::to_string(c.line)), std::string::npos);
    }
    // Expanding the entities or waiting for the address in the parameter entity case could take
    // far longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST(XmlSafeParse, NearTextIsTheOffendingLine) {
  try {
    xml::Document doc("<a>\n<b x=1/>\n</a>");
    FAIL();
  } catch (const xml::ParseError& e) {
    EXPECT_EQ(e.line(), 2);
    // The text is the whole second line without its line break, not just the spot where parsing
    // stopped.
    EXPECT_EQ(e.nearText(), "<b x=1/>");
  }
}

TEST(XmlSafeParse, DepthLimitIsAnOptionAndDoctypeWithoutEntitiesIsHarmless) {
  xml::ParseOptions shallow;
  shallow.maxDepth = 3;
  // The limit is inclusive: with maxDepth 3, three levels parse and the fourth is refused.
  EXPECT_NO_THROW(xml::Document(nested(3), shallow));
  EXPECT_THROW(xml::Document(nested(4), shallow), xml::ParseError);
  // An external DTD is never fetched: the parse succeeds without it.
  xml::Document doc("<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a>&amp;</a>");
  EXPECT_EQ(doc.documentElement().text(), "&");
}

}  // namespace

namespace {

std::string withAttributes(int count) {
  std::string s = "<nfeProc><det";
  // The names a0, a1 and so on must differ, because a repeated attribute name is an error in
  // itself and would hide the limit under test.
  for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"1\"";
  return s + "/></nfeProc>";
}

TEST(XmlSafeParse, AttributeAndSizeLimitsAreNamedWhenPassed) {
  xml::ParseOptions small;
  small.maxAttributes = 3;
  // The texts meant to test the attribute limit must stay within these 60 bytes, or the size limit
  // would refuse them first. Four generated attributes make 53 bytes.
  small.maxDocumentBytes = 60;
  struct Case {
    const char* label;
    std::string text;
    xml::ParseOptions options;
    const char* limit;  // null: parses
  };
  // Attributes and namespace declarations are held to the limit separately: two of each pass under
  // a limit of 3, while four declarations alone do not. Equals signs inside values or text do not
  // count. For size, the tags take 7 bytes, so 53 letters reach exactly 60 and 54 give 61.
  const Case cases[] = {
      {"1,000 attributes by default", withAttributes(1000), {}, nullptr},
      {"1,001 attributes by default", withAttributes(1001), {}, "more than 1000 attributes (maxAttributes)"},
      {"2,000 attributes", withAttributes(2000), {}, "more than 1000 attributes (maxAttributes)"},
      {"100,000 attributes", withAttributes(100000), {}, "more than 1000 attributes (maxAttributes)"},
      {"3 attributes of 3", withAttributes(3), small, nullptr},
      {"4 attributes of 3", withAttributes(4), small, "more than 3 attributes"},
      {"a fourth name of 3 without its value", "<a x='1' y='2' z='3' w></a>", small, "more than 3 attributes"},
      {"4 declarations of 3", "<a xmlns='u:a' xmlns:b='u:b' xmlns:c='u:c' xmlns:d='u:d'/>", small,
       "more than 3 attributes"},
      {"signs in texts and values", "<a x='1=1' y='='>a=b=c</a>", small, nullptr},
      {"namespace declarations are no attributes", "<a xmlns='urn:a' xmlns:b='urn:b' b:x='1' y='2'/>", small, nullptr},
      {"exactly the size allowed", "<a>" + std::string(53, 'x') + "</a>", small, nullptr},
      {"one byte more", "<a>" + std::string(54, 'x') + "</a>", small, "61 bytes, more than the 60 allowed (maxDocumentBytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto start = std::chrono::steady_clock::now();
    try {
      xml::Document doc(c.text, c.options);
      EXPECT_EQ(c.limit, nullptr) << "parsed";
    } catch (const xml::ParseError& e) {
      // A text that should have parsed stops the test here, so the null limit never reaches find.
      ASSERT_NE(c.limit, nullptr) << e.what();
      EXPECT_NE(e.reason().find(c.limit), std::string::npos) << e.reason();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST(XmlSafeParse, DocumentOverTheDefaultSizeIsRefusedBeforeParsing) {
  // 65 MB of well-formed items: parsing it whole would take seconds and gigabytes.
  const std::string item = "<det><prod><cProd>1</cProd></prod></det>";
  // The text is built before the clock starts. The 64 spare bytes cover the last item's overshoot,
  // at most 39 bytes, and the 10-byte closing tag, so the string does not grow again.
  std::string text = "<nfeProc>";
  text.reserve(65u * 1024 * 1024 + 64);
  while (text.size() < 65u * 1024 * 1024) text += item;
  text += "</nfeProc>";
  const auto start = std::chrono::steady_clock::now();
  try {
    xml::Document doc(text);
    FAIL() << "parsed";
  } catch (const xml::ParseError& e) {
    EXPECT_NE(e.reason().find("more than the 67108864 allowed (maxDocumentBytes)"), std::string::npos) << e.reason();
  }
  // The bound is tighter than elsewhere, because comparing the size with 67108864 (64 * 1024 *
  // 1024) needs no look at the content.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(XmlSafeParse, NamespaceErrorsAreParseErrors) {
  struct Case {
    const char* label;
    std::string text;
    int line;  // 0: parses
  };
  const Case cases[] = {
      {"xsi:nil without xmlns:xsi", "<r xmlns='urn:s'>\n<v xsi:nil=\"true\"/>\n</r>", 2},
      {"element with an undeclared prefix", "<r>\n\n<p:v/>\n</r>", 3},
      {"prefix declared on an ancestor",
       "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>\n<v xsi:nil='true'/></r>", 0},
      {"prefix declared on the element itself", "<r><p:v xmlns:p='urn:p' p:a='1'/></r>", 0},
      {"the xml prefix needs no declaration", "<r xml:lang='pt-BR'/>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      xml::Document doc(c.text);
      EXPECT_EQ(c.line, 0) << "parsed";
    } catch (const xml::ParseError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      // The first letter is left out so that both "Namespace" and "namespace" match.
      EXPECT_NE(e.reason().find("amespace"), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
