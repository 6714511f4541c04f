#include "platform/net/Json.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

TEST(NetJson, PtBrNumberTexts) {
  struct Case {
    const char* text;
    double value;
  };
  const Case ok[] = {{"1.234,56", 1234.56}, {"-0,5", -0.5}, {"12", 12},        {"12.5", 12.5},
                     {"1.234.567,8", 1234567.8}, {" 3,00 ", 3}, {"+7,25", 7.25}};
  for (const Case& c : ok) EXPECT_DOUBLE_EQ(net::ptBrNumber(c.text), c.value) << c.text;
  for (const char* bad : {"", "abc", "1,2,3", "1.23,4", "1,5x", "--1", ","})
    EXPECT_THROW(net::ptBrNumber(bad), net::JsonError) << bad;

  EXPECT_EQ(net::formatPtBr(1234.5, 2), "1.234,50");
  EXPECT_EQ(net::formatPtBr(-1234567.891, 3), "-1.234.567,891");
  EXPECT_EQ(net::formatPtBr(0.004, 2), "0,00");
  EXPECT_EQ(net::formatPtBr(999, 0), "999");
}

TEST(NetJson, KeysReadByName) {
  const net::Json j = net::parseJson(R"({"id":"A1","valor":"1.234,56","qtd":3,"nulo":null,"ok":true,"vazio":""})");
  EXPECT_EQ(net::jsonText(j, "id"), "A1");
  EXPECT_EQ(net::jsonText(j, "qtd"), "3");
  EXPECT_EQ(net::jsonText(j, "ok"), "true");
  EXPECT_EQ(net::jsonText(j, "nulo"), "");
  EXPECT_EQ(net::jsonText(j, "falta"), "");
  EXPECT_DOUBLE_EQ(net::jsonNumber(j, "valor"), 1234.56);
  EXPECT_DOUBLE_EQ(net::jsonNumber(j, "qtd"), 3);
  EXPECT_DOUBLE_EQ(net::jsonNumber(j, "vazio", -1), -1);
  EXPECT_DOUBLE_EQ(net::jsonNumber(j, "falta", 9), 9);
  EXPECT_THROW(net::jsonNumber(j, "id"), net::JsonError);
  try {
    net::jsonRequired(j, "itens");
    FAIL();
  } catch (const net::JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("itens"), std::string::npos);
  }
  EXPECT_THROW(net::parseJson("{\"a\":"), net::JsonError);
}

TEST(NetJson, FormattedNumbersReadBackAsTheSameNumber) {
  struct Case {
    double value;
    int decimals;
    const char* text;  // null: only the round trip is checked
  };
  const Case cases[] = {
      {1234, 0, "1234"},     {1234567, 0, "1234567"}, {1e70, 2, nullptr},      {-1e70, 0, nullptr},
      {1e300, 1, nullptr},   {-0.5, 1, "-0,5"},       {-0.5, 2, "-0,50"},      {1234.5, 2, "1.234,50"},
      {-1234567.891, 3, "-1.234.567,891"}, {0.25, 2, "0,25"},
  };
  for (const Case& c : cases) {
    const std::string text = net::formatPtBr(c.value, c.decimals);
    SCOPED_TRACE(text);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    // As a peer receives it: a pt-BR text inside a JSON document.
    const net::Json j = net::parseJson("{\"v\":\"" + text + "\"}");
    EXPECT_EQ(net::jsonNumber(j, "v"), c.value);
  }
  EXPECT_EQ(net::formatPtBr(1e70, 0).size(), 71u) << "no digit is cut";
}

TEST(NetJson, EveryRefusalOfTheReaderIsAJsonError) {
  for (const char* text : {"1e400", "[-1e400]", "{\"v\":1e999}", "{\"a\":", "\"\\ud800\"", "nul"}) {
    SCOPED_TRACE(text);
    try {
      net::parseJson(text);
      ADD_FAILURE() << "parsed";
    } catch (const net::JsonError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("invalid JSON: ", 0), 0u) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped as " << typeid(e).name() << ": " << e.what();
    }
  }
  EXPECT_EQ(net::parseJson("1e308").get<double>(), 1e308);
}

}  // namespace
