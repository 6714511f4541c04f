/*
 * Turns numbers and dates into text and back, with the separators and patterns of a
 * FormatSettings. A date is a serial, whole days from 1899-12-30 with the time of day as a
 * fraction, so each date routine goes through two helpers that convert between civil dates and day
 * counts. Writing decodes the serial into parts, then expands the pattern token by token. Reading
 * collects the parts, encodes them and decodes the result again to refuse days the month does not
 * have.
 */
#include "platform/data/FormatSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/data/Errors.h"

namespace data {

FormatSettings& AppFormatSettings() {
  // Built on the first call and returned by reference: a change made through it reaches every
  // later conversion that relies on the default argument.
  static FormatSettings settings;
  return settings;
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Whole numbers (codes, quantities) are most of what is written: below 1E15 "%.15g" writes their
  // digits and nothing else. A negative zero keeps its sign through the general path.
  if (std::fabs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
    // At most 15 digits and a sign, so 24 characters are enough. to_chars writes no terminating
    // zero; r.ptr marks the end.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    return std::string(digits, r.ptr);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s(buf), out;
  auto e = s.find('e');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  for (char c : mantissa) out += c == '.' ? fs.DecimalSeparator : c;
  if (e != std::string::npos) {
    // atoi drops the plus sign and leading zeros printf writes: "1e+15" becomes "1E15", and
    // "1.5e-05" becomes "1,5E-5".
    int exponent = std::atoi(s.c_str() + e + 1);
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& fs) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return std::nullopt;
  // Up to 15 digits, signed or not, are an exact whole number: no text to build for strtod.
  {
    // k is the first place after an optional sign; a sign alone leaves k == e and falls through to
    // the general path, which refuses it.
    size_t k = b + (text[b] == '+' || text[b] == '-' ? 1 : 0);
    if (k < e && e - k <= 15) {
      long long whole = 0;
      size_t d = k;
      for (; d < e && text[d] >= '0' && text[d] <= '9'; ++d) whole = whole * 10 + (text[d] - '0');
      if (d == e) {
        const double v = static_cast<double>(whole);
        // The sign is applied to the double, not the integer, so "-0" gives a negative zero, which
        // FloatToStr also keeps.
        return text[b] == '-' ? -v : v;
      }
    }
  }
  // The general path rebuilds the number with "." for strtod. A digit on either side of the
  // separator is enough: ",5" and "5," are both read.
  std::string c;
  size_t i = b;
  if (text[i] == '+' || text[i] == '-') c += text[i++];
  bool digits = false, sep = false;
  for (; i < e; ++i) {
    char ch = text[i];
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      c += ch;
      digits = true;
    } else if (ch == fs.DecimalSeparator && !sep) {
      c += '.';
      sep = true;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) c += text[i++];
    bool expDigits = false;
    for (; i < e && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      c += text[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  // Whatever stopped the scan early refuses the whole text: with the default settings "1.234,5"
  // stops at the "." after "1".
  if (i != e) return std::nullopt;
  return std::strtod(c.c_str(), nullptr);
}

double StrToFloat(std::string_view text, const FormatSettings& fs) {
  auto v = TryStrToFloat(text, fs);
  if (!v) throw ConversionError("'" + std::string(text) + "' não é um valor numérico válido");
  return *v;
}

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of a year and January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero; the shift by 399 makes it round down for negative years,
  // keeping yoe within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 is the number of days
  // before each: April, 1, gives 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years are 146097 days. For 1970-01-01 the era is 4, yoe 369, doy 306 and doe 135080:
  // 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years; both must change
// together.
void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365: day 0 gives doe 135080, and (135080 - 92 + 3 -
  // 0) / 365 = 369, the year of the era found above.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long>(yoe) + era * 400 + (m <= 2));
}

constexpr long kSerialEpoch = -25569;  // 1899-12-30 in days from 1970-01-01
constexpr double kFirstSerial = -693593;  // 0001-01-01
constexpr double kLastSerial = 2958465;   // 9999-12-31

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// The bytes of the letter at i: 1 for an ASCII letter, 2 for a Latin letter outside ASCII (U+00C0 to
// U+024F but × and ÷, and the ordinals ª º), 0 for anything else ("€" and "°" are symbols, not letters).
size_t LetterAt(std::string_view f, size_t i) {
  const unsigned char b = static_cast<unsigned char>(f[i]);
  if (b < 0x80) return std::isalpha(b) ? 1 : 0;
  // Lead bytes C2 to C9 start two-byte UTF-8 sequences; one cut off at the end of the text is no
  // letter.
  if (b < 0xC2 || b > 0xC9 || i + 1 >= f.size()) return 0;
  const unsigned char next = static_cast<unsigned char>(f[i + 1]);
  if ((next & 0xC0) != 0x80) return 0;
  // Joins the payload bits of both bytes: "é", C3 A9, gives 0xE9.
  const unsigned cp = ((b & 0x1Fu) << 6) | (next & 0x3Fu);
  const bool letter = cp == 0xAA || cp == 0xBA || (cp >= 0xC0 && cp != 0xD7 && cp != 0xF7);
  return letter ? 2 : 0;
}

// The length of the word of letters at i when one of them lies outside ASCII, else 0.
size_t NonAsciiWord(std::string_view f, size_t i) {
  size_t e = i;
  bool nonAscii = false;
  while (e < f.size()) {
    const size_t n = LetterAt(f, e);
    if (n == 0) break;
    nonAscii |= n == 2;
    e += n;
  }
  return nonAscii ? e - i : 0;
}

}  // namespace

DateTime EncodeDate(int year, int month, int day) {
  // The epoch is negative, so subtracting it adds 25569 days: 1970-01-01 has serial 25569.
  return DateTime{static_cast<double>(DaysFromCivil(year, month, day) - kSerialEpoch)};
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  // The time is a fraction of the day: 18:00 is 64800000 / 86400000 = 0.75.
  double t = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
  return DateTime{EncodeDate(year, month, day).serial + t};
}

void DecodeDateTime(DateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& ms) {
  // Years 1 to 9999, the calendar's range; anything else (a corrupt cell, 1e300, NaN) has no parts.
  if (!(value.serial >= kFirstSerial && value.serial < kLastSerial + 1))
    throw ConversionError("'" + FloatToStr(value.serial) + "' não é uma data válida");
  // Floor, not truncation, because the time is added forward even before the epoch: -0.75 is day
  // -1 at 06:00.
  double days = std::floor(value.serial);
  long total = std::lround((value.serial - days) * 86400000.0);
  // Rounding to the nearest millisecond can reach a full day; it then becomes midnight of the next
  // day instead of hour 24.
  if (total >= 86400000L) {
    total -= 86400000L;
    days += 1;
  }
  CivilFromDays(static_cast<long>(days) + kSerialEpoch, year, month, day);
  hour = static_cast<int>(total / 3600000);
  minute = static_cast<int>(total / 60000 % 60);
  second = static_cast<int>(total / 1000 % 60);
  ms = static_cast<int>(total % 1000);
}

std::string FormatDateTime(std::string_view f, DateTime value, const FormatSettings& fs) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  std::string out;
  auto run = [&](size_t i, unsigned char c) {
    size_t n = 0;
    while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c) ++n;
    return n;
  };
  // Tells minutes from months: in "dd/mm/yyyy hh:mm" the first "mm" is the month, the second the
  // minutes. Colons, blanks and quoted text leave it set, so it also holds in 'hh"h"mm'.
  bool lastWasHour = false;
  for (size_t i = 0; i < f.size();) {
    const unsigned char c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(f[i])));
    if (f[i] == '\'' || f[i] == '"') {
      char q = f[i++];
      while (i < f.size() && f[i] != q) out += f[i++];
      // Steps over the closing quote; without one, the rest of the pattern was taken as text and
      // the loop ends.
      ++i;
      continue;
    }
    // A word holding a letter outside ASCII ("às", "até", "nº") is text, not tokens: its "s" is no
    // seconds. Other bytes outside ASCII match no token and are copied as they come.
    if (const size_t w = NonAsciiWord(f, i)) {
      out.append(f.substr(i, w));
      lastWasHour = false;
      i += w;
      continue;
    }
    // At least 1, since c is the lowered character at i, so each pass moves forward.
    size_t n = run(i, c);
    switch (c) {
      case 'd': out += n >= 2 ? Pad(d, 2) : std::to_string(d); break;
      case 'y': out += n >= 3 ? Pad(y, 4) : Pad(y % 100, 2); break;
      case 'm':
        // "mm" right after an hour is minutes, as in the original.
        if (lastWasHour) out += n >= 2 ? Pad(mi, 2) : std::to_string(mi);
        else out += n >= 2 ? Pad(mo, 2) : std::to_string(mo);
        break;
      case 'h': out += n >= 2 ? Pad(h, 2) : std::to_string(h); break;
      case 'n': out += n >= 2 ? Pad(mi, 2) : std::to_string(mi); break;
      case 's': out += n >= 2 ? Pad(s, 2) : std::to_string(s); break;
      case 'z': out += n >= 3 ? Pad(ms, 3) : std::to_string(ms); break;
      case '/': out.append(n, fs.DateSeparator); break;
      case ':': out.append(n, fs.TimeSeparator); break;
      // Copied from the pattern, not from c, so the case of the text is kept.
      default: out.append(f.substr(i, n)); break;
    }
    if (c == 'h') lastWasHour = true;
    else if (c != ':' && c != ' ') lastWasHour = false;
    i += n;
  }
  return out;
}

std::string DateTimeToStr(DateTime value, const FormatSettings& fs) {
  std::string s = FormatDateTime(fs.ShortDateFormat, value, fs);
  // Both calls decode the same serial, so when rounding carries into the next day, date and time
  // agree.
  if (value.serial != std::floor(value.serial)) s += " " + FormatDateTime(fs.LongTimeFormat, value, fs);
  return s;
}

std::optional<DateTime> TryStrToDateTime(std::string_view t, const FormatSettings& fs) {
  // In the order read: day, month, year, hour, minute, second. Parts not given stay 0.
  int part[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  while (i < t.size() && count < 6) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    int v = 0, digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      v = v * 10 + (t[i++] - '0');
      // The limit keeps v from overflowing and the year at 9999 or less.
      if (++digits > 4) return std::nullopt;
    }
    part[count++] = v;
    // "49" becomes 2049 and "50" becomes 1950; "0050" has four digits and stays year 50.
    if (count == 3 && digits <= 2) part[2] += part[2] < 50 ? 2000 : 1900;
    if (i == t.size()) break;
    char sep = t[i];
    bool ok = (count < 3 && sep == fs.DateSeparator) || (count == 3 && sep == ' ') ||
              (count > 3 && sep == fs.TimeSeparator);
    if (!ok) {
      while (i < t.size() && t[i] == ' ') ++i;
      if (i == t.size()) break;
      return std::nullopt;
    }
    ++i;
    while (count == 3 && i < t.size() && t[i] == ' ') ++i;
  }
  // A date alone, or with hours and minutes at least; an hour by itself is refused.
  if (count != 3 && count != 5 && count != 6) return std::nullopt;
  int d = part[0], m = part[1], y = part[2];
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31 || part[3] > 23 || part[4] > 59 || part[5] > 59) return std::nullopt;
  DateTime r = EncodeDateTime(y, m, d, part[3], part[4], part[5]);
  int yy, mm, dd, h, mi, s, ms;
  // Encoding lets extra days run into the next month: 31/02/2023 comes back as 3 March, and 3
  // differs from 31.
  DecodeDateTime(r, yy, mm, dd, h, mi, s, ms);
  if (dd != d) return std::nullopt;  // 31/02 and the like
  return r;
}

}  // namespace data
