#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/db/DecimalText.h"
#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"

namespace db::fmt {

namespace {
// Decimal digits of |v| with `places` fraction digits, rounded (or cut) on the shortest text of v.
std::string decimalDigits(double v, int places, bool cut) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
  // buf: d.ddddddddddddddde[+-]xx  -> digits and exponent
  std::string mant;
  mant += buf[0];
  mant.append(buf + 2, 15);
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // Trim the noise digits of the binary value: keep what %.15g would show.
  std::snprintf(buf, sizeof buf, "%.15g", std::fabs(v));
  double shortest = std::strtod(buf, nullptr);
  std::snprintf(buf, sizeof buf, "%.15e", shortest);
  mant.clear();
  mant += buf[0];
  mant.append(buf + 2, 15);
  exp = std::atoi(std::strchr(buf, 'e') + 1);
  // Integer digits count = exp + 1; we want (exp + 1 + places) digits.
  int keep = exp + 1 + places;
  if (keep < 0) return std::string(size_t(places) + 1, '0');
  std::string digits = mant;
  if (int(digits.size()) < keep + 1) digits.append(size_t(keep + 1 - int(digits.size())), '0');
  bool up = !cut && digits[size_t(keep)] >= '5';
  digits.resize(size_t(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (digits[size_t(i)] == '9') digits[size_t(i)] = '0';
      else { ++digits[size_t(i)]; break; }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  // Pad so that there is at least one integer digit.
  while (int(digits.size()) < places + 1) digits.insert(digits.begin(), '0');
  return digits;  // last `places` digits are the fraction
}

double fromDigits(const std::string& digits, int places, bool negative) {
  std::string s = digits.substr(0, digits.size() - size_t(places));
  if (places > 0) s.append(".").append(digits, digits.size() - size_t(places));
  double r = std::strtod(s.c_str(), nullptr);
  return negative ? -r : r;
}
}  // namespace

double roundOnDecimalText(double v, int places) {
  if (!std::isfinite(v) || v == 0) return v;
  if (places < 0) {
    double p = std::pow(10.0, -places);
    return roundOnDecimalText(v / p, 0) * p;
  }
  if (places > 15) return v;
  return fromDigits(decimalDigits(v, places, false), places, v < 0);
}

double roundDecimal(double v, int places) {
  // Most values written are already on their scale or plainly on one side of a half: for those the
  // scaled double gives the digits the decimal text would, without writing it.
  static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (places < 0 || places > 15 || !std::isfinite(v) || v == 0) return roundOnDecimalText(v, places);
  const double factor = kPowers[places];
  const double y = std::fabs(v) * factor;
  if (y < 1e14) {
    // On the scale: v is the double nearest to n / 10^places, whose text has at most 15 digits.
    const double n = nearestWhole(y);
    if (n / factor == std::fabs(v)) return v;
    // Off it: the text's digits differ from the scaled double by less than one part in 10^14 of it
    // (its 15th digit and the product's rounding); beyond that from a half, the half is not in doubt.
    const double fraction = y - std::floor(y);
    if (std::fabs(fraction - 0.5) > y * 1e-14 + 1e-300) {
      const double rounded = std::floor(y + 0.5) / factor;
      return v < 0 ? -rounded : rounded;
    }
  }
  return roundOnDecimalText(v, places);
}

double truncDecimal(double v, int places) {
  if (!std::isfinite(v) || v == 0) return v;
  if (places < 0) {
    double p = std::pow(10.0, -places);
    return std::trunc(v / p) * p;
  }
  if (places > 15) return v;
  return fromDigits(decimalDigits(v, places, true), places, v < 0);
}

std::optional<double> parsePlainNumber(std::string_view text) {
  std::string s(text);
  const char* b = s.c_str();
  while (*b == ' ') ++b;
  if (!*b) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(b, &end);
  if (end == b) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end) return std::nullopt;
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

double nlsTextToNumber(std::string_view text, const Nls& nls) {
  std::string s;
  for (char c : text) {
    if (c == nls.decimal) s += '.';
    else if (c == '.' && nls.decimal != '.') s += '\x01';  // the other decimal point is not a number here
    else s += c;
  }
  if (auto d = parsePlainNumber(s)) return *d;
  throw Error::oracle(ora::InvalidNumber, "invalid number", std::string(text));
}

std::string nlsNumberText(double v, const Nls& nls) {
  std::string s = oracleNumberText(v);
  if (nls.decimal != '.')
    for (char& c : s)
      if (c == '.') c = nls.decimal;
  return s;
}

std::string numberToText(double v, std::string_view maskIn, const Nls& nls) {
  std::string mask = sql::upperAscii(maskIn);
  bool fm = false;
  if (mask.rfind("FM", 0) == 0) {
    fm = true;
    mask.erase(0, 2);
  }
  // Split into integer and fraction parts of the mask.
  size_t dpos = mask.find_first_of("D.");
  std::string intMask = mask.substr(0, dpos);
  std::string fracMask = dpos == std::string::npos ? "" : mask.substr(dpos + 1);
  char decimalChar = dpos == std::string::npos ? 0 : (mask[dpos] == 'D' ? nls.decimal : '.');
  for (char c : intMask)
    if (c != '9' && c != '0' && c != 'G' && c != ',')
      throw Error::oracle(1481, "invalid number format model", std::string(maskIn));
  for (char c : fracMask)
    if (c != '9' && c != '0') throw Error::oracle(1481, "invalid number format model", std::string(maskIn));
  int places = int(fracMask.size());
  std::string digits = decimalDigits(v, places, false);
  std::string intDigits = digits.substr(0, digits.size() - size_t(places));
  std::string fracDigits = digits.substr(digits.size() - size_t(places));
  while (intDigits.size() > 1 && intDigits[0] == '0') intDigits.erase(0, 1);
  bool negative = v < 0 && digits.find_first_not_of('0') != std::string::npos;
  int intSlots = 0;
  for (char c : intMask)
    if (c == '9' || c == '0') ++intSlots;
  std::string significant = intDigits == "0" ? "" : intDigits;
  if (int(significant.size()) > intSlots) return std::string(mask.size() + 1, '#');
  size_t firstZero = intMask.find('0');
  // A zero integer part with nothing after the point still shows its one digit.
  if (significant.empty() && places == 0 && firstZero == std::string::npos) firstZero = intMask.find_last_of("9");
  std::string rev;
  int di = int(significant.size()) - 1;
  for (int mi = int(intMask.size()) - 1; mi >= 0; --mi) {
    char c = intMask[size_t(mi)];
    bool forced = firstZero != std::string::npos && size_t(mi) >= firstZero;
    if (c == '9' || c == '0') {
      if (di >= 0) rev += significant[size_t(di--)];
      else rev += forced ? '0' : ' ';
    } else {  // group separator: only between digits that are written
      bool digitsLeft = di >= 0 || (firstZero != std::string::npos && size_t(mi) > firstZero);
      rev += digitsLeft ? (c == 'G' ? nls.group : ',') : ' ';
    }
  }
  std::string intPart(rev.rbegin(), rev.rend());
  size_t firstNonBlank = intPart.find_first_not_of(' ');
  if (firstNonBlank == std::string::npos) firstNonBlank = intPart.size();
  std::string lead = intPart.substr(0, firstNonBlank);
  std::string body = intPart.substr(firstNonBlank);
  std::string frac;
  if (decimalChar) {
    frac += decimalChar;
    frac += fracDigits;
    if (fm) {
      // FM drops the trailing zeros that stand on '9' places.
      size_t keep = frac.size();
      for (size_t k = fracMask.size(); k > 0; --k) {
        if (fracMask[k - 1] == '9' && frac[k] == '0') keep = k;
        else break;
      }
      frac.resize(keep);
    }
  }
  if (fm) return (negative ? "-" : "") + body + frac;
  return lead + (negative ? "-" : " ") + body + frac;
}

}  // namespace db::fmt
