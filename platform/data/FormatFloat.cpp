/*
 * Writes a number through a pattern of placeholders, literals and up to three sections split by
 * semicolons, for positive, negative and zero values. FormatFloat picks the section, Analyse
 * measures it, Digits15 and RoundTo turn the value into integer and fraction digits, and Render
 * walks the section again to place them. Rounding works on decimal digits rather than on the
 * binary value, and the sign is kept apart until the end.
 */
#include "platform/data/FormatFloat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace data {

namespace {

// Always returns at least one section. Semicolons inside quotes do not split, and after the second
// split any further one stays in the third section.
std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';' && out.size() < 2) {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

struct Layout {
  int intPlaces = 0;     // placeholders before the decimal point
  int intZeros = 0;      // placeholders from the first '0' to the decimal point
  int decZeros = 0;      // decimals always written
  int decPlaces = 0;     // decimals at most
  bool grouping = false;
  bool hasPoint = false;
  bool scientific = false;
  int expDigits = 0;
  bool expPlus = false;
};

// Counts placeholders outside quotes. For "#,##0.0#" it finds intPlaces 4, intZeros 1, decPlaces
// 2, decZeros 1 and grouping on. One comma anywhere before the point is enough to group the whole
// integer part.
Layout Analyse(std::string_view s) {
  Layout l;
  char quote = 0;
  bool afterPoint = false;
  int firstZero = -1, lastDecZero = -1, decCount = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (l.scientific) {
      continue;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      l.scientific = true;
      l.expPlus = s[i + 1] == '+';
      for (size_t j = i + 2; j < s.size() && s[j] == '0'; ++j) ++l.expDigits;
    } else if (c == '.') {
      if (!afterPoint) l.hasPoint = true;
      afterPoint = true;
    } else if (c == ',') {
      if (!afterPoint) l.grouping = true;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++decCount;
        if (c == '0') lastDecZero = decCount;
      } else {
        if (c == '0' && firstZero < 0) firstZero = l.intPlaces;
        ++l.intPlaces;
      }
    }
  }
  l.intZeros = firstZero < 0 ? 0 : l.intPlaces - firstZero;
  l.decPlaces = decCount;
  l.decZeros = lastDecZero < 0 ? 0 : lastDecZero;
  return l;
}

// Decimal digits of |value| to 15 significant digits: digits and the position of the point.
// std::to_chars gives the same correctly rounded text as printf's "%.14e", at a fraction of its cost.
void Digits15(double value, std::string& digits, int& pointPos) {
  // The text has one digit, a point, 14 decimals and an exponent, so it fits with room for the
  // terminator that strchr and atoi need.
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
  *written.ptr = '\0';
  digits.clear();
  for (char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  // pointPos counts the digits before the point: 1234.5 gives 4, and 0.05 gives -1, meaning a
  // further zero between the point and the 5.
  pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  if (value == 0) {
    digits.assign(1, '0');
    pointPos = 1;
  }
}

// Rounds the digit string half away from zero to `decimals` places; returns integer and fraction parts.
void RoundTo(std::string digits, int pointPos, int decimals, std::string& intPart, std::string& frac) {
  // Normalise so that the point lies inside the string.
  while (pointPos <= 0) {
    digits.insert(digits.begin(), '0');
    ++pointPos;
  }
  while (static_cast<int>(digits.size()) < pointPos + decimals + 1) digits += '0';
  // keep is the index of the first dropped digit, and the padding above makes sure it exists. For
  // 1.005 at 2 decimals the 15 digits read 100500000000000 and keep is 3. The 5 there rounds up to
  // 1.01, although the stored double lies slightly below 1.005.
  size_t keep = static_cast<size_t>(pointPos + decimals);
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // Every kept digit was 9 when i falls below 0: 9.99 at one decimal becomes 00, then 100 with
    // the point after two digits, that is 10.0.
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++pointPos;
    }
  }
  intPart = digits.substr(0, pointPos);
  frac = digits.substr(pointPos);
  size_t nz = intPart.find_first_not_of('0');
  // Leading zeros go, so 0.5 has an empty integer part and the pattern decides whether a zero is
  // shown: "0.00" writes one and "#.00" does not.
  intPart = nz == std::string::npos ? "" : intPart.substr(nz);
}

// Pads the integer digits to intZeros and trims trailing fraction zeros down to decZeros, then
// copies the section, replacing placeholders with digits. Literals are written even where the
// placeholders beside them produce nothing.
std::string Render(std::string_view s, const Layout& l, std::string intDigits, std::string frac,
                   const std::string& exponent, const FormatSettings& fs) {
  while (static_cast<int>(intDigits.size()) < l.intZeros) intDigits.insert(intDigits.begin(), '0');
  while (static_cast<int>(frac.size()) > l.decZeros && !frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out;
  const int D = static_cast<int>(intDigits.size());
  int intSeen = 0, decSeen = 0;
  bool afterPoint = false, expDone = false;
  auto emitInt = [&](int pos) {
    out += intDigits[pos];
    int rest = D - pos - 1;
    // The separator follows a digit when a multiple of three digits remains: in 1234567 after the
    // 1 (six left) and after the 4 (three left).
    if (l.grouping && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
  };
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (l.scientific && !expDone && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      out += exponent;
      expDone = true;
      ++i;
      while (i + 1 < s.size() && s[i + 1] == '0') ++i;
      continue;
    }
    // Commas before the point only switch grouping on; emitInt places the separators.
    if (c == ',' && !afterPoint) continue;
    if (c == '.') {
      // With no fraction digits left the separator is dropped too, so 5 through "0.##" gives 5.
      if (!afterPoint && !frac.empty()) out += fs.DecimalSeparator;
      afterPoint = true;
      continue;
    }
    if (c == '0' || c == '#') {
      if (afterPoint) {
        if (decSeen < static_cast<int>(frac.size())) out += frac[decSeen];
        ++decSeen;
      } else {
        // Digits align to the right. With 6 placeholders and the digits 12, offset is 4 and the
        // first four write nothing. With 1 placeholder and 1234, offset is -3, so that placeholder
        // writes the three extra digits and then its own; a large number is never cut.
        int offset = l.intPlaces - D;  // placeholders without a digit of their own
        if (intSeen == 0 && offset < 0)
          for (int p = 0; p < -offset; ++p) emitInt(p);
        int pos = intSeen - offset;
        if (pos >= 0 && pos < D) emitInt(pos);
        ++intSeen;
      }
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

// An empty pattern, a NaN or an infinity goes to FloatToStr, since there are no digits to lay out.
std::string FormatFloat(std::string_view format, double value, const FormatSettings& fs) {
  if (format.empty()) return FloatToStr(value, fs);
  if (std::isnan(value) || std::isinf(value)) return FloatToStr(value, fs);
  auto sections = SplitSections(format);
  std::string_view section = sections[0];
  bool negative = value < 0;
  // An empty second section falls back to the first with a minus sign. A filled one must show the
  // sign itself: -5 through "0;(0)" gives (5).
  bool useNegativeSection = negative && sections.size() > 1 && !sections[1].empty();
  if (useNegativeSection) section = sections[1];

  Layout l = Analyse(section);
  std::string digits, intPart, frac, exponent;
  int pointPos;
  Digits15(value, digits, pointPos);
  if (l.scientific) {
    int places = std::max(l.intPlaces, 1);
    // The exponent makes up for moving the point behind the integer placeholders: 12345 through
    // "0.00E+00" has pointPos 5 and places 1, so exp is 4 and the digits round to 1 and 23.
    int exp = value == 0 ? 0 : pointPos - places;
    RoundTo(digits, places, l.decPlaces, intPart, frac);
    if (static_cast<int>(intPart.size()) > places) {  // 9,99 rounded up into 10,0
      intPart.resize(static_cast<size_t>(places));
      ++exp;
    }
    std::string e = std::to_string(std::abs(exp));
    while (static_cast<int>(e.size()) < l.expDigits) e.insert(e.begin(), '0');
    exponent = std::string("E") + (exp < 0 ? "-" : (l.expPlus ? "+" : "")) + e;
  } else {
    RoundTo(digits, pointPos, l.decPlaces, intPart, frac);
  }
  // Tests the rounded digits, not the value, so -0.004 through "0.00" counts as zero and gets no
  // minus, and a third section would be used for it.
  bool zero = intPart.empty() && frac.find_first_not_of('0') == std::string::npos;
  if (zero && sections.size() > 2 && !sections[2].empty()) {
    std::string_view z = sections[2];
    Layout lz = Analyse(z);
    return Render(z, lz, "", std::string(static_cast<size_t>(lz.decPlaces), '0'), "E+0", fs);
  }
  std::string out = Render(section, l, intPart, frac, exponent, fs);
  // The minus goes before the whole text, literals included, not next to the first digit.
  if (negative && !useNegativeSection && !zero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace data
