/*
 * Checks that SOAP values keep their exact text between C++ objects and XML, and that malformed
 * text is refused. An Item goes out through writeContract and comes back through readContract,
 * while the date, decimal and Base64 types are also tried on their own. Tests that pass an Item
 * through a contract call registerTestUnit first. The refusal test ends by reading live-instance
 * counters kept per type, so values leaked earlier in the same process would show there too.
 */
#include "platform/net/soap/Base64.h"
#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"
#include "platform/net/soap/Fault.h"
#include "platform/net/soap/XSValues.h"
#include "tests/platform/net/TestUnits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// readContract hands back a raw pointer to a base type; the unchecked downcast relies on Item_type
// being the type asked for, and the unique_ptr takes over the deletion.
std::unique_ptr<nettest::Item> roundTrip(const nettest::Item& item) {
  const std::string xml = soap::writeContract(item, "Item", nettest::kItemNs, soap::RemClassRegistry());
  return std::unique_ptr<nettest::Item>(
      static_cast<nettest::Item*>(soap::readContract(xml, nettest::Item_type, soap::RemClassRegistry())));
}

TEST(NetSoapValues, ExactTextsSurviveTextToValueToText) {
  nettest::registerTestUnit();
  nettest::Item item;
  item.Amount(new soap::TXSDecimal("12345678901234567890.123456"));
  // This is 2^53 + 1, the first whole number a double cannot hold: a detour through floating point
  // would bring back 9007199254740992.
  item.Big(9007199254740993);
  item.When(new soap::TXSDateTime("2024-02-29T23:59:59.123-03:00"));
  item.Conta(nettest::TipoConta::Poupança);
  const std::string xml = soap::writeContract(item, "Item", nettest::kItemNs, soap::RemClassRegistry());
  EXPECT_NE(xml.find("<Conta>Poupança</Conta>"), std::string::npos) << xml;

  auto back = roundTrip(item);
  EXPECT_EQ(back->Amount()->text(), "12345678901234567890.123456");
  EXPECT_EQ(back->Big(), 9007199254740993);
  EXPECT_EQ(back->When()->text(), "2024-02-29T23:59:59.123-03:00");
  // The offset is in signed minutes: -03:00 gives -(3 * 60) = -180.
  EXPECT_EQ(back->When()->timeZoneMinutes(), -180);
  EXPECT_EQ(back->When()->millisecond(), 123);
  EXPECT_EQ(back->When()->day(), 29);
  EXPECT_EQ(back->Conta(), nettest::TipoConta::Poupança);
  // Writing the copy again must give the identical XML, which also covers fields not compared one
  // by one above.
  EXPECT_EQ(soap::writeContract(*back, "Item", nettest::kItemNs, soap::RemClassRegistry()), xml);
}

TEST(NetSoapValues, LexicalFormsAreChecked) {
  // Hour 24 is allowed with zero minutes and seconds, years may be negative or run to nine digits,
  // and offsets reach 14:00.
  for (const char* ok : {"2024-02-29T23:59:59", "2024-02-29T23:59:59Z", "1999-12-31T00:00:00.5+14:00",
                         "2023-01-01T24:00:00", "-0044-03-15T12:00:00", "123456789-01-01T00:00:00"})
    EXPECT_NO_THROW(soap::TXSDateTime{ok}) << ok;
  // Most of these miss an accepted form by one detail: 2023 has no 29 February, a tenth year digit
  // is too many, and a dot needs a digit after it.
  for (const char* bad : {"", "2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-01-01", "2024-01-01T1:00:00",
                          "2024-01-01T00:00:00+3", "2024-01-01T00:00:00.", "2024-01-01T25:00:00", "24-01-01T00:00:00",
                          "1234567890-01-01T00:00:00", "2024-01-01X00:00:00", "2024-01-01T00:00:00+03:0",
                          "2024-01-01T00:00:00+15:00", "2024-01-01T00:00:00Zx"})
    EXPECT_THROW(soap::TXSDateTime{bad}, soap::ValueError) << bad;
  // Digits may be missing on one side of the point, but not on both: "12." and "+.5" pass while
  // "." fails below.
  for (const char* ok : {"0", "-1.5", "+.5", "12.", "12345678901234567890.123456"})
    EXPECT_NO_THROW(soap::TXSDecimal{ok}) << ok;
  for (const char* bad : {"", ".", "1e5", "1,5", "--1", "1.2.3"})
    EXPECT_THROW(soap::TXSDecimal{bad}, soap::ValueError) << bad;
  // Milliseconds are padded to three digits, so 7 becomes .007, and no zone is written when none
  // was given.
  EXPECT_EQ(soap::TXSDateTime(2024, 2, 29, 23, 59, 59, 7).text(), "2024-02-29T23:59:59.007");
  // Milliseconds are the fraction's first three digits, as many as there are.
  for (const auto& [text, ms] : {std::pair{"2024-02-29T23:59:59.5", 500}, std::pair{"2024-02-29T23:59:59.12", 120},
                                 std::pair{"2024-02-29T23:59:59.123456Z", 123}, std::pair{"2024-02-29T23:59:59", 0}})
    EXPECT_EQ(soap::TXSDateTime(text).millisecond(), ms) << text;
  EXPECT_EQ(soap::TXSDateTime("12024-02-29T23:59:59").year(), 12024);
  // A text of any length is kept as given, a long fraction included.
  const std::string longText = "2024-02-29T23:59:59." + std::string(40, '9') + "-03:00";
  soap::TXSDateTime longOne(longText);
  EXPECT_EQ(longOne.text(), longText);
  // Forty nines are cut to 999, not rounded up into the next second.
  EXPECT_EQ(longOne.millisecond(), 999);
  longOne.setText("2024-02-29T23:59:59Z");
  EXPECT_EQ(longOne.text(), "2024-02-29T23:59:59Z");
}

TEST(NetSoapValues, RepliedTextsThatDoNotFitAreErrorsNamingTheElement) {
  nettest::registerTestUnit();
  const std::string ns = nettest::kItemNs;
  struct Case {
    std::string body;
    std::string element;
  };
  const Case cases[] = {
      {"<Conta>Poupanca</Conta>", "Conta"},
      {"<Code>12a</Code>", "Code"},
      {"<Code>99999999999</Code>", "Code"},
      {"<Big>1.5</Big>", "Big"},
      {"<When>ontem</When>", "When"},
      {"<Amount>1,5</Amount>", "Amount"},
  };
  for (const Case& c : cases) {
    const std::string xml = "<Item xmlns=\"" + ns + "\">" + c.body + "</Item>";
    try {
      // The result is deleted at once, so a text wrongly accepted fails only at the next line and
      // does not disturb the instance counts.
      delete soap::readContract(xml, nettest::Item_type, soap::RemClassRegistry());
      ADD_FAILURE() << c.body;
    } catch (const soap::ReplyError& e) {
      EXPECT_NE(std::string(e.what()).find("element " + c.element), std::string::npos) << e.what();
    }
  }
  // Each read stops partway by an exception; zero here means that whatever had been built by then
  // was released.
  EXPECT_EQ(soap::TRemotable::liveInstances(), 0);
  EXPECT_EQ(soap::TXSDateTime::liveInstances(), 0);
  EXPECT_EQ(soap::TXSDecimal::liveInstances(), 0);
}

TEST(NetSoapValues, Base64) {
  // Lengths 0 to 4 go through each padding case. The last pair has a byte above 0x7f: ff 10 splits
  // into 63, 49 and 0, written "/xA" plus one "=".
  const std::pair<std::string, std::string> cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="}, {"\xff\x10", "/xA="}};
  for (const auto& [raw, text] : cases) {
    soap::Bytes bytes(raw.begin(), raw.end());
    std::string out;
    soap::appendBase64(out, bytes);
    EXPECT_EQ(out, text);
    EXPECT_EQ(soap::decodeBase64(text), bytes);
  }
  // In turn: a length that is no multiple of four, a character outside the alphabet, and padding
  // before the end.
  for (const char* bad : {"Zg=", "Z$==", "Zg==Zg=="}) EXPECT_THROW(soap::decodeBase64(bad), soap::ValueError) << bad;
}

}  // namespace
