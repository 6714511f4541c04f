/*
 * Checks and stores the text of date-times and decimals. Text from callers passes through setText,
 * which validates all of it before storing anything, so a ValueError leaves the object as it was.
 * A date-time also keeps its parts as numbers, while a decimal keeps only its text. Two atomic
 * counters follow how many objects are alive, raised by constructors and lowered by destructors.
 */
#include "platform/net/soap/XSValues.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace soap {
namespace {

std::atomic<long> liveDateTimes{0};
std::atomic<long> liveDecimals{0};

// The ten digits of the lexical forms, in every locale (as isdigit), without a call per character.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at q, which the caller has made sure are there; -1 when either is no digit.
int twoDigits(const char* q) {
  // A character below '0' wraps round to a huge unsigned number, so the single test against 9
  // refuses characters on either side of the digits.
  const unsigned tens = static_cast<unsigned char>(q[0]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(q[1]) - unsigned{'0'};
  return tens <= 9 && ones <= 9 ? static_cast<int>(tens * 10 + ones) : -1;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

}  // namespace

TXSDateTime::TXSDateTime() {
  setText("0001-01-01T00:00:00");
  ++liveDateTimes;
}

// Read straight into place: a reply's value needs no default text first. Counted once it is whole.
TXSDateTime::TXSDateTime(std::string_view text) {
  setText(text);
  ++liveDateTimes;
}

// Formats the parts and lets setText judge them, so month 13 throws just as it would in a text.
// The delegated constructor has already counted the object; if setText throws, the destructor runs
// and takes the count back.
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

// The default constructor counts the new object; the assignment then copies the fields without
// touching the counter.
TXSDateTime::TXSDateTime(const TXSDateTime& other) : TXSDateTime() { *this = other; }

TXSDateTime::~TXSDateTime() { --liveDateTimes; }

long TXSDateTime::liveInstances() { return liveDateTimes; }

void TXSDateTime::setText(std::string_view text) {
  // [-]YYYY-MM-DDThh:mm:ss[.fff...][Z|(+|-)hh:mm]
  const auto bad = [&] { return ValueError("invalid dateTime '" + std::string(text) + "'"); };
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // Four to nine year digits; a tenth ends the count. Nearly every year has four.
  const char* const yearStart = p;
  int y = 0;
  // The fast path needs a fifth character that is no digit: "2024-" gives 20 * 100 + 24. A longer
  // year such as "12024-" goes to the loop.
  if (end - p > 4 && !isDigit(p[4]) && twoDigits(p) >= 0 && twoDigits(p + 2) >= 0) {
    y = twoDigits(p) * 100 + twoDigits(p + 2);
    p += 4;
  } else {
    while (p < end && isDigit(*p) && p - yearStart < 10) y = y * 10 + (*p++ - '0');
  }
  if (p - yearStart < 4 || p - yearStart > 9) throw bad();
  // -MM-DDThh:mm:ss, each part at its fixed place.
  if (end - p < 15 || p[0] != '-' || p[3] != '-' || p[6] != 'T' || p[9] != ':' || p[12] != ':') throw bad();
  const int mo = twoDigits(p + 1), d = twoDigits(p + 4), h = twoDigits(p + 7), mi = twoDigits(p + 10),
            s = twoDigits(p + 13);
  if (mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) throw bad();
  p += 15;
  int ms = 0;
  if (p < end && *p == '.') {
    // Milliseconds are the first three digits of the fraction; any further ones are read past.
    const char* const fraction = ++p;
    for (; p < end && isDigit(*p); ++p)
      if (p - fraction < 3) ms = ms * 10 + (*p - '0');
    if (p == fraction) throw bad();
    // Scales short fractions to milliseconds: ".5" gives 500 and ".12" gives 120, while ".1239"
    // was already cut to 123.
    if (p - fraction == 1) ms *= 100;
    else if (p - fraction == 2) ms *= 10;
  }
  bool zone = false;
  int zoneMinutes = 0;
  // Text left over here must be a zone. With none, hasZone_ stays false, which tells a time
  // without a zone from "Z", where the offset is 0 too.
  if (p < end) {
    zone = true;
    if (*p == 'Z') {
      ++p;
    } else if (*p == '+' || *p == '-') {
      const int sign = *p == '-' ? -1 : 1;
      ++p;
      if (end - p < 5 || p[2] != ':') throw bad();
      const int zh = twoDigits(p), zm = twoDigits(p + 3);
      if (zh < 0 || zm < 0) throw bad();
      p += 5;
      if (zh > 14 || zm > 59) throw bad();
      // "-03:00" gives -1 * (3 * 60 + 0) = -180.
      zoneMinutes = sign * (zh * 60 + zm);
    } else {
      throw bad();
    }
  }
  if (p != end) throw bad();
  // daysIn indexes its table by month, so the month range has to be tested before it is called.
  // Second 60 is let through for leap seconds, and hour 24 only as exactly 24:00:00, by the next
  // test.
  if (y == 0 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 24 || mi > 59 || s > 60) throw bad();
  if (h == 24 && (mi || s || ms)) throw bad();
  if (text.size() <= kShort) {
    std::memcpy(short_, text.data(), text.size());
    shortSize_ = static_cast<std::uint8_t>(text.size());
    // text() returns the short buffer only while long_ is empty, so a long text held earlier must
    // be cleared here.
    long_.clear();
  } else {
    long_.assign(text.data(), text.size());
  }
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

// Digits may be missing on one side of the point but not both: "5." and ".5" pass, while "." and
// "-" throw. The text is kept as given, sign and leading zeros included.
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
