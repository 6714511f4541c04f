#include "platform/net/soap/XSValues.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace soap {
namespace {

std::atomic<long> liveDateTimes{0};
std::atomic<long> liveDecimals{0};

// The ten digits of the lexical forms, in every locale (as isdigit), without a call per character.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
  if (at + count > s.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!isDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

}  // namespace

TXSDateTime::TXSDateTime() : text_("0001-01-01T00:00:00") { ++liveDateTimes; }

// Read straight into place: a reply's value needs no default text first. Counted once it is whole.
TXSDateTime::TXSDateTime(std::string_view text) {
  setText(text);
  ++liveDateTimes;
}

TXSDateTime::TXSDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : TXSDateTime() {
  char buf[40];
  if (millisecond)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  millisecond);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  setText(buf);
}

TXSDateTime::TXSDateTime(const TXSDateTime& other) : TXSDateTime() { *this = other; }

TXSDateTime::~TXSDateTime() { --liveDateTimes; }

long TXSDateTime::liveInstances() { return liveDateTimes; }

void TXSDateTime::setText(std::string_view text) {
  // [-]YYYY-MM-DDThh:mm:ss[.fff...][Z|(+|-)hh:mm]
  const auto bad = [&] { return ValueError("invalid dateTime '" + std::string(text) + "'"); };
  std::size_t p = 0;
  bool negative = false;
  if (p < text.size() && text[p] == '-') {
    negative = true;
    ++p;
  }
  std::size_t yearDigits = 0;
  while (p + yearDigits < text.size() && isDigit(text[p + yearDigits]))
    ++yearDigits;
  int y, mo, d, h, mi, s;
  if (yearDigits < 4 || yearDigits > 9 || !digits(text, p, yearDigits, y)) throw bad();
  p += yearDigits;
  if (p >= text.size() || text[p++] != '-' || !digits(text, p, 2, mo)) throw bad();
  p += 2;
  if (p >= text.size() || text[p++] != '-' || !digits(text, p, 2, d)) throw bad();
  p += 2;
  if (p >= text.size() || text[p++] != 'T' || !digits(text, p, 2, h)) throw bad();
  p += 2;
  if (p >= text.size() || text[p++] != ':' || !digits(text, p, 2, mi)) throw bad();
  p += 2;
  if (p >= text.size() || text[p++] != ':' || !digits(text, p, 2, s)) throw bad();
  p += 2;
  int ms = 0;
  if (p < text.size() && text[p] == '.') {
    ++p;
    std::size_t n = 0;
    int scale = 100;
    while (p < text.size() && isDigit(text[p])) {
      ms += (text[p] - '0') * scale;
      scale /= 10;
      ++p;
      ++n;
    }
    if (n == 0) throw bad();
  }
  bool zone = false;
  int zoneMinutes = 0;
  if (p < text.size()) {
    zone = true;
    if (text[p] == 'Z') {
      ++p;
    } else if (text[p] == '+' || text[p] == '-') {
      const int sign = text[p] == '-' ? -1 : 1;
      int zh, zm;
      ++p;
      if (!digits(text, p, 2, zh) || p + 2 >= text.size() || text[p + 2] != ':' || !digits(text, p + 3, 2, zm))
        throw bad();
      p += 5;
      if (zh > 14 || zm > 59) throw bad();
      zoneMinutes = sign * (zh * 60 + zm);
    } else {
      throw bad();
    }
  }
  if (p != text.size()) throw bad();
  if (y == 0 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 24 || mi > 59 || s > 60) throw bad();
  if (h == 24 && (mi || s || ms)) throw bad();
  text_.assign(text.data(), text.size());
  year_ = negative ? -y : y;
  month_ = mo;
  day_ = d;
  hour_ = h;
  minute_ = mi;
  second_ = s;
  millisecond_ = ms;
  hasZone_ = zone;
  zoneMinutes_ = zoneMinutes;
}

TXSDecimal::TXSDecimal() : text_("0") { ++liveDecimals; }

TXSDecimal::TXSDecimal(std::string_view text) {
  setText(text);
  ++liveDecimals;
}

TXSDecimal::TXSDecimal(const TXSDecimal& other) : TXSDecimal() { *this = other; }

TXSDecimal::~TXSDecimal() { --liveDecimals; }

long TXSDecimal::liveInstances() { return liveDecimals; }

void TXSDecimal::setText(std::string_view text) {
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  std::size_t intDigits = 0, fracDigits = 0;
  while (p < text.size() && isDigit(text[p])) ++p, ++intDigits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && isDigit(text[p])) ++p, ++fracDigits;
  }
  if (p != text.size() || intDigits + fracDigits == 0)
    throw ValueError("invalid decimal '" + std::string(text) + "'");
  text_.assign(text.data(), text.size());
}

double TXSDecimal::toDouble() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace soap
