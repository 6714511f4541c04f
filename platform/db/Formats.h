#pragma once
// Oracle's number and date masks (TO_CHAR, TO_DATE, TO_NUMBER) and decimal rounding.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Session.h"

namespace db::fmt {

// Decimal rounding half away from zero, on the shortest decimal text of the double (2.675 -> 2.68).
double roundDecimal(double v, int places);
double truncDecimal(double v, int places);

// TO_CHAR(number, mask); "####" when the number does not fit. Throws ORA-01481 on a bad mask.
std::string numberToText(double v, std::string_view mask, const Nls& nls);
// A number written as text without a mask (TO_CHAR(n), ||, a number handed to a text function):
// Oracle's digits with the session's decimal character (0.5 is ",5" under Brazilian settings).
std::string nlsNumberText(double v, const Nls& nls);
// TO_CHAR(date, mask).
std::string dateToText(double serial, std::string_view mask);
// TO_DATE(text, mask): '/' and '-' match each other; throws ORA-01858/ORA-01843/ORA-01847 style errors.
double textToDate(std::string_view text, std::string_view mask);
// Text to date by the session's format; also accepts a time after the date.
double nlsTextToDate(std::string_view text, const Nls& nls);
// TO_NUMBER(text) by the session's decimal character; a group character is refused as Oracle does.
double nlsTextToNumber(std::string_view text, const Nls& nls);
std::optional<double> parsePlainNumber(std::string_view text);  // "12", "-1.5", " 3 "

}  // namespace db::fmt
