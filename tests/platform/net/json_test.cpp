#include "platform/net/Json.h"

#include <gtest/gtest.h>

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

}  // namespace
