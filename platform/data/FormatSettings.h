#pragma once
// The application's format settings (pt-BR as the module runs them) and the conversions between
// numbers, dates and their texts that fields, parameters and controls share.
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/Variant.h"

namespace data {

struct FormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
};

// The process-wide settings (the original's global format variables).
FormatSettings& AppFormatSettings();

// General format with 15 significant digits: 1234,5 and 1,5E-5.
std::string FloatToStr(double value, const FormatSettings& fs = AppFormatSettings());
// Strict: optional blanks around, one optional sign, digits with the decimal separator, optional
// exponent. Thousand separators are not accepted.
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& fs = AppFormatSettings());
double StrToFloat(std::string_view text, const FormatSettings& fs = AppFormatSettings());

DateTime EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
// Serials outside the years 1 to 9999 (and NaN) raise ConversionError, as does any routine below
// that decodes them (FormatDateTime, DateTimeToStr).
void DecodeDateTime(DateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& ms);

// Tokens d dd m mm yy yyyy h hh n nn s ss z zzz, / and : as separators, quoted literals; a word with
// a letter outside ASCII ("às") is copied as it stands.
std::string FormatDateTime(std::string_view format, DateTime value, const FormatSettings& fs = AppFormatSettings());
// The date alone when the time is midnight, else date and time.
std::string DateTimeToStr(DateTime value, const FormatSettings& fs = AppFormatSettings());
// Reads "dd/mm/yyyy" with an optional "hh:nn[:ss]" after it (two-digit years go to 19xx/20xx at 50).
std::optional<DateTime> TryStrToDateTime(std::string_view text, const FormatSettings& fs = AppFormatSettings());

}  // namespace data
