/*
 * Checks how the data layer turns numbers, dates and masked texts into strings and back, and how
 * it rounds. The tests share no state; most run a table of cases through one function and print
 * the input when a case fails. Expected texts use a decimal comma and a thousands dot although no
 * test sets them, so they rest on the default format settings. Doubles are mostly compared
 * exactly, so a rounding has to land on the very double that the expected literal gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/data/EditMask.h"
#include "platform/data/Errors.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"

namespace {

struct FloatCase {
  const char* format;
  double value;
  const char* expected;
};

TEST(DataFormatFloat, PatternsAsTheOriginalWritesThem) {
  // In a pattern the comma asks for thousands groups and the dot marks the decimals, while the
  // output shows them the other way round. A "0" forces a digit and a "#" drops an absent one, so
  // 0.5 under "#.##" is ",5" and 0 leaves no digit at all. Sections split by ";" serve positive,
  // negative and zero values.
  const FloatCase cases[] = {
      {"###,###,##0.00", 1234.5, "1.234,50"},
      {",0.00", 0, "0,00"},
      {"#.## Kb", 0, " Kb"},
      {"#.00########", 1000.01, "1000,01"},
      {"#00000", 12, "00012"},
      {"###,###,##0.00", -1234567.891, "-1.234.567,89"},
      {"0.00", 2.675, "2,68"},          // half away from zero on the decimal digits
      {"0.00", -2.675, "-2,68"},
      {"0.00", 0.125, "0,13"},
      {"0", 0.5, "1"},
      {"#,##0", 999.5, "1.000"},
      {"0.00;(0.00)", -5, "(5,00)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;;'nada'", 0.001, "nada"},   // rounds to zero: the zero section
      {"R$ #,##0.00", 1500, "R$ 1.500,00"},
      {"00000000", 123, "00000123"},
      {"#.##", 0.5, ",5"},
      {"0.0##", 1.5, "1,5"},
      {"0.000E+00", 12345, "1,235E+04"},
      {"", 1.5, "1,5"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(DataFormatFloat, GeneralTextAndStrictReading) {
  EXPECT_EQ(data::FloatToStr(1234.5), "1234,5");
  // The sum is 0.30000000000000004 as a double; the general text stops at 15 significant digits,
  // which hides the tail.
  EXPECT_EQ(data::FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(data::FloatToStr(1.5e-5), "1,5E-5");
  // Blanks around the number are accepted but a thousands dot is not, so text written with a
  // grouping pattern does not read back.
  EXPECT_EQ(data::TryStrToFloat(" 12,5 ").value_or(-1), 12.5);
  EXPECT_FALSE(data::TryStrToFloat("1.234,5").has_value());
  EXPECT_FALSE(data::TryStrToFloat("12x").has_value());
  EXPECT_FALSE(data::TryStrToFloat("").has_value());
}

// Whole numbers take a shorter road than other values, both ways; at its edges (a negative zero,
// the 15 digits "%.15g" still writes whole, a sign alone) it must give what the general one gives.
TEST(DataFormatFloat, WholeNumbersWrittenAndReadAsAnyValue) {
  // Fifteen nines still fit the 15 digits; 1e15 needs a sixteenth and turns to exponent form.
  const std::pair<double, const char*> escritos[] = {
      {0, "0"},          {-0.0, "-0"},    {7, "7"},   {-42, "-42"}, {1000, "1000"}, {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},    {-1e15, "-1E15"}, {2.5, "2,5"}, {-123456789012345.0, "-123456789012345"},
  };
  for (const auto& [valor, texto] : escritos) EXPECT_EQ(data::FloatToStr(valor), texto) << valor;

  // Reading has no such limit. The 16-digit value is below 2 to the 53rd and stays exact, while
  // seventeen nines have no double of their own and read as the nearest one, 1e17.
  const std::pair<const char*, double> lidos[] = {
      {"1000", 1000}, {" -7 ", -7}, {"+5", 5}, {"007", 7}, {"123456789012345", 123456789012345.0},
      {"1234567890123456", 1234567890123456.0}, {"99999999999999999", 1e17},
  };
  for (const auto& [texto, valor] : lidos) EXPECT_EQ(data::TryStrToFloat(texto).value_or(-1), valor) << texto;
  // Negative zero equals zero in a comparison, so the sign needs a look of its own.
  const auto zero = data::TryStrToFloat("-0");
  ASSERT_TRUE(zero.has_value());
  EXPECT_TRUE(*zero == 0 && std::signbit(*zero));
  for (const char* texto : {"-", "+", " + ", "1 2", "12-"}) EXPECT_FALSE(data::TryStrToFloat(texto).has_value()) << texto;
}

TEST(DataFormatDate, SerialsAndTexts) {
  data::DateTime d = data::EncodeDateTime(2024, 2, 29, 13, 5, 9);
  EXPECT_EQ(data::FormatDateTime("dd/mm/yyyy hh:nn:ss", d), "29/02/2024 13:05:09");
  EXPECT_EQ(data::FormatDateTime("yyyymmdd", d), "20240229");
  // After an hour, "mm" means minutes: the result is 13:05, where the month would have given
  // 13:02.
  EXPECT_EQ(data::FormatDateTime("hh:mm", d), "13:05");
  // A serial counts days from 30/12/1899, and the time of day is its fraction.
  EXPECT_EQ(data::EncodeDate(1899, 12, 30).serial, 0);
  EXPECT_EQ(data::EncodeDate(2000, 1, 1).serial, 36526);
  // A date at midnight is written without its time.
  EXPECT_EQ(data::DateTimeToStr(data::EncodeDate(2024, 1, 5)), "05/01/2024");
  auto parsed = data::TryStrToDateTime("05/01/2024 10:30");
  ASSERT_TRUE(parsed);
  EXPECT_DOUBLE_EQ(parsed->serial, data::EncodeDateTime(2024, 1, 5, 10, 30, 0).serial);
  // The shape is right but February has no day 31, so the calendar is checked as well as the
  // pattern.
  EXPECT_FALSE(data::TryStrToDateTime("31/02/2024"));
  EXPECT_FALSE(data::TryStrToDateTime("2024-01-05"));
}

TEST(DataFormatDate, WordsWithLettersOutsideAsciiAreText) {
  const data::DateTime d = data::EncodeDateTime(2026, 12, 15, 14, 5, 0);
  // The "s" of "às" would be seconds and the "n" of "nº" minutes if they were taken alone; a
  // neighbouring letter outside ASCII makes the whole word text. The sign "°" is no letter, so
  // "hh" before it is still replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"dd/mm/yyyy às hh:nn", "15/12/2026 às 14:05"},
      {"até dd/mm", "até 15/12"},
      {"São Paulo, dd/mm/yyyy", "São Paulo, 15/12/2026"},
      {"hh:nn 'às' ss", "14:05 às 00"},
      {"dd\xff", "15\xff"},  // a stray byte that starts no character
      {"\xc3", "\xc3"},
      {"nº dd", "nº 15"},
      {"hh° yyyy€", "14° 2026€"},  // symbols, not letters: the tokens beside them stay tokens
      {"ÀS HH", "ÀS 14"},
  };
  for (auto& [format, expected] : cases) EXPECT_EQ(data::FormatDateTime(format, d), expected) << format;
}

TEST(DataFormatDate, SerialsOutsideTheCalendarRaiseTheConversionError) {
  // The calendar ends at 2958465, 31/12/9999, and starts at -693593, 01/01/0001; the finite cases
  // near them lie just outside. NaN compares false with both limits, so a range check has to ask
  // whether the serial is inside, not whether it is outside.
  const double refused[] = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), 2958466, -693594, -693593.5 - 1};
  for (double serial : refused) {
    int y, mo, d, h, mi, s, ms;
    EXPECT_THROW(data::DecodeDateTime(data::DateTime{serial}, y, mo, d, h, mi, s, ms), data::ConversionError)
        << serial;
    EXPECT_THROW(data::FormatDateTime("dd/mm/yyyy", data::DateTime{serial}), data::ConversionError) << serial;
    EXPECT_THROW(data::DateTimeToStr(data::DateTime{serial}), data::ConversionError) << serial;
  }
  EXPECT_EQ(data::FormatDateTime("dd/mm/yyyy", data::DateTime{-693593}), "01/01/0001");
  // The last day is valid with a time too: .5 is noon.
  EXPECT_EQ(data::FormatDateTime("dd/mm/yyyy hh:nn", data::DateTime{2958465.5}), "31/12/9999 12:00");
}

TEST(DataEditMask, AccessKeyShowsGroupsAndKeepsDigits) {
  // Of the two parts after the mask, "0" keeps the literals out of the value and "_" stands for
  // places not yet filled.
  const char* mask = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";
  std::string key = "35240112345678000190550010000012341000012345";
  ASSERT_EQ(key.size(), 44u);
  std::string shown = data::FormatMaskText(mask, key);
  EXPECT_EQ(shown, "35-2401-12.345.678/0001-90-55-001-000001234-100001234-5");
  EXPECT_EQ(data::MaskedTextToValue(mask, shown), key);
  EXPECT_EQ(data::FormatMaskText(mask, "3524"), "35-24__-__.___.___/____-__-__-___-_________-_________-_");
}

TEST(DataEditMask, SavedLiteralsAndCase) {
  // With "1" the literals belong to the value, so the dash passes through unchanged both ways.
  EXPECT_EQ(data::MaskedTextToValue("00000-000;1;_", "01310-100"), "01310-100");
  EXPECT_EQ(data::FormatMaskText("00000-000;1;_", "01310-100"), "01310-100");
  EXPECT_EQ(data::MaskedTextToValue(">LL;0;_", "sp"), "SP");
  EXPECT_EQ(data::FormatMaskText("(99) 9999-9999;0; ", "1133334444"), "(11) 3333-4444");
}

TEST(DataEditMask, BangPutsTheBlanksOfAShortValueFirst) {
  // The mask has eleven digit places. With "!" the five digits fill it from the end, 45 in the
  // last two places and 123 in the group before; without it 123 opens the first group.
  EXPECT_EQ(data::FormatMaskText("!000\\.000\\.000\\-00;0; ", "12345"), "   .   .123-45");
  EXPECT_EQ(data::FormatMaskText("!000\\.000\\.000\\-00;0; ", "12345678901"), "123.456.789-01");
  EXPECT_EQ(data::FormatMaskText("000\\.000\\.000\\-00;0; ", "12345"), "123.45 .   -  ");
  // A value longer than the mask fills it from its end too: a CNPJ kept as fifteen digits.
  EXPECT_EQ(data::FormatMaskText("!00\\.000\\.000\\/0000\\-00;0; ", "067890123000116"), "67.890.123/0001-16");
  // An escaped "!" is a literal, not the rule.
  EXPECT_EQ(data::FormatMaskText("\\!00;0;_", "1"), "!1_");
}

struct RoundCase {
  double value;
  int places;
  double expected;
};

TEST(DataRounding, ThreeRoundingsDiffer) {
  // Ties go to the even digit, judged on the stored double: 0.25 gives 0.2 and 0.75 gives 0.8, but
  // 0.35 is stored slightly below the tie and gives 0.3. ArredondaValor takes the places first,
  // RedondaValores the value first.
  const RoundCase arredonda[] = {{0.25, 1, 0.2}, {0.75, 1, 0.8}, {0.35, 1, 0.3}, {2.5, 0, 2}, {3.5, 0, 4},
                                 {-0.25, 1, -0.2}, {1.005, 2, 1.0}, {123.456, 2, 123.46}};
  for (auto c : arredonda) EXPECT_EQ(data::ArredondaValor(c.places, c.value), c.expected) << c.value;
  EXPECT_EQ(data::RedondaValores(0.125, 2), 0.12);
  EXPECT_EQ(data::RedondaValores(0.375, 2), 0.38);
  // RoundDecimal works on the decimal digits and sends ties away from zero, so 1.005 gives 1.01
  // here and 1.0 above. Negative places round left of the comma: 1234.5 at -2 is 1200.
  const RoundCase database[] = {{2.675, 2, 2.68}, {0.125, 2, 0.13}, {-2.5, 0, -3}, {1.005, 2, 1.01},
                                {0.35, 1, 0.4}, {1234.5, -2, 1200}, {9.995, 2, 10}};
  for (auto c : database) EXPECT_EQ(data::RoundDecimal(c.value, c.places), c.expected) << c.value;
}

TEST(DataRounding, PlacesAtTheEdgesOfTheType) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // No power of ten a long double holds scales by these: refused before any work.
  for (int places : {100000000, -100000000, 4932, -4932, kMax, kMin}) {
    EXPECT_THROW(data::RedondaValores(2.5, places), data::ConversionError) << places;
    EXPECT_THROW(data::ArredondaValor(places, 2.5), data::ConversionError) << places;
  }
  // At 4931 places, scaling 1e308 would overflow even a long double, so the value must come back
  // as it was. At -4931 the unit is so large that 123.456 becomes 0.
  const RoundCase scaled[] = {
      {2.5, 4931, 2.5},        {1e308, 4931, 1e308},    {-1e308, 400, -1e308}, {123.456, -4931, 0},
      {1e-300, 4931, 1e-300},  {0.5, 27, 0.5},          {1e27, 27, 1e27},      {1234.5, -2, 1200},
      {0.000123, 27, 0.000123}, {123456789, -8, 100000000},
  };
  for (auto c : scaled) {
    EXPECT_EQ(data::RedondaValores(c.value, c.places), c.expected) << c.value << " @" << c.places;
    EXPECT_EQ(data::ArredondaValor(c.places, c.value), c.expected) << c.value << " @" << c.places;
  }
  // Unlike the other two, RoundDecimal accepts the whole int range: huge places return the value,
  // hugely negative ones return 0. For -5e300 at -301 the unit is 1e301, so the value is a tie and
  // goes away from zero.
  const RoundCase database[] = {
      {2.675, kMax, 2.675}, {2.675, kMin, 0},     {1e300, kMax, 1e300}, {1e-300, kMin, 0},
      {-1e300, kMax - 1, -1e300}, {9.5, kMin + 1, 0}, {2.675, 400, 2.675}, {-5e300, -301, -1e301},
  };
  for (auto c : database) EXPECT_EQ(data::RoundDecimal(c.value, c.places), c.expected) << c.value << " @" << c.places;
}

}  // namespace
