// Oracle's built-in functions as SQLite functions, with Oracle's treatment of NULL, empty text, dates
// and numbers. Dates are day serials; a function that yields a date marks its result (subtype 'D') so
// that TO_CHAR and || write it as a date.
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/db/Dates.h"
#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"
#include "platform/db/SessionImpl.h"
#include "platform/db/Utf8.h"

namespace db {

namespace {

// An SQLite subtype travels with a value between function calls but is not stored in a table, so a
// serial read from a column arrives without the mark.
constexpr unsigned kDate = 'D';

// The session is the user data given at registration. Its NLS settings are read at the time of the
// call, and it must live as long as the functions can be called.
Session::Impl* sess(sqlite3_context* ctx) { return static_cast<Session::Impl*>(sqlite3_user_data(ctx)); }
bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isDate(sqlite3_value* v) { return sqlite3_value_subtype(v) == kDate; }
// Goes by the storage type: a text of digits does not count as numeric here.
bool isNumeric(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
// A number read as text is written as Oracle writes it, with the session's decimal character.
std::string text(sqlite3_context* ctx, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_FLOAT) return fmt::nlsNumberText(sqlite3_value_double(v), sess(ctx)->nls);
  // The text is fetched before its byte count, so that the count belongs to the UTF-8 form. A NULL
  // gives no pointer and ends as an empty string.
  auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string();
}
// Throws ORA-01722 for text that is no number, and for NULL too, which reads as empty text;
// callers therefore test isNull first.
double number(sqlite3_context* ctx, sqlite3_value* v) {
  if (isNumeric(v)) return sqlite3_value_double(v);
  return fmt::nlsTextToNumber(text(ctx, v), sess(ctx)->nls);
}
// A number is taken as a day serial with or without the date mark; text must fit the session's
// date format.
double date(sqlite3_context* ctx, sqlite3_value* v) {
  if (isNumeric(v)) return sqlite3_value_double(v);
  std::string t = text(ctx, v);
  return fmt::nlsTextToDate(t, sess(ctx)->nls);
}
// Oracle has no empty string apart from NULL, so an empty result becomes NULL. SQLITE_TRANSIENT
// makes SQLite copy the bytes, as the string may be gone once the function returns.
void resultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty()) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}
void resultNumber(sqlite3_context* ctx, double d) {
  // Whole values go out as INTEGER, so 3.0 reads as 3. The limit of 9e15 lies just under 2^53, up
  // to which a double holds whole numbers exactly, and keeps the cast in range; infinity fails the
  // test and stays a double.
  if (d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, std::int64_t(d));
  else sqlite3_result_double(ctx, d);
}
void resultDate(sqlite3_context* ctx, double serial) {
  sqlite3_result_double(ctx, serial);
  sqlite3_result_subtype(ctx, kDate);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Wraps a function in SQLite's callback signature. A C++ exception must not unwind through
// SQLite's C frames, so it is caught here and reported from inside the handler, while it is still
// the current exception.
template <Fn F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    F(ctx, argc, argv);
  } catch (...) {
    reportFunctionError(ctx, sess(ctx));
  }
}

void nvl(sqlite3_context* ctx, int, sqlite3_value** a) {
  sqlite3_value* v = isNull(a[0]) ? a[1] : a[0];
  sqlite3_result_value(ctx, v);
  // The mark follows the argument chosen, so NVL of a NULL and a marked date is still written as a
  // date.
  if (isDate(v)) sqlite3_result_subtype(ctx, kDate);
}

void nvl2(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, isNull(a[0]) ? a[2] : a[1]); }

// DECODE compares as Oracle does: NULL matches NULL, a number with a numeric text by value.
bool decodeMatch(sqlite3_context* ctx, sqlite3_value* x, sqlite3_value* s) {
  if (isNull(x) || isNull(s)) return isNull(x) && isNull(s);
  // One number on either side is enough for a comparison by value: 1 matches '1'. Two texts
  // compare byte for byte, so '1' and '01' differ.
  if (isNumeric(x) || isNumeric(s)) {
    try {
      return number(ctx, x) == number(ctx, s);
    } catch (const Error&) {
      // Text that is no number simply does not match, so DECODE goes on to its next pair and the
      // statement does not fail.
      return false;
    }
  }
  return text(ctx, x) == text(ctx, s);
}

void decode(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (argc < 3) throw Error::oracle(938, "not enough arguments for function");
  int i = 1;
  // Walks the search and result pairs from index 1. With four arguments the loop stops at i = 3,
  // which is the default; with five it stops at i = 5, past the end, and the result is NULL.
  for (; i + 1 < argc; i += 2)
    if (decodeMatch(ctx, a[0], a[i])) {
      sqlite3_result_value(ctx, a[i + 1]);
      return;
    }
  if (i < argc) sqlite3_result_value(ctx, a[i]);
  else sqlite3_result_null(ctx);
}

void truncFn(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  // Text starts out as a date, and so does an unmarked number whose second argument is a text
  // unit: TRUNC(45000.5, 'MM') works on the serial.
  bool asDate = isDate(a[0]) || !isNumeric(a[0]) || (argc > 1 && !isNull(a[1]) && !isNumeric(a[1]));
  if (asDate && !isNumeric(a[0])) {
    // a text that is a number is a number
    if (auto d = fmt::parsePlainNumber(text(ctx, a[0])); d && !(argc > 1 && !isNumeric(a[1]))) asDate = false;
  }
  if (asDate) {
    double d = date(ctx, a[0]);
    std::string unit = argc > 1 ? sql::upperAscii(text(ctx, a[1])) : "DD";
    dates::Civil c = dates::fromSerial(d);
    // The time is cleared first; the coarser units then reset day and month, while the finer ones
    // take hour and minute back from the original. 15 March 14:37 gives 1 March 00:00 for 'MM' and
    // 15 March 14:00 for 'HH24'.
    c.hour = c.minute = c.second = 0;
    if (unit == "MM" || unit == "MONTH" || unit == "MON") c.day = 1;
    else if (unit == "YYYY" || unit == "YEAR" || unit == "YY") c.day = 1, c.month = 1;
    else if (unit == "HH" || unit == "HH24") c.hour = dates::fromSerial(d).hour;
    else if (unit == "MI") c.hour = dates::fromSerial(d).hour, c.minute = dates::fromSerial(d).minute;
    else if (unit != "DD" && unit != "DDD" && unit != "J")
      throw Error::oracle(1898, "too many precision specifiers", unit);
    return resultDate(ctx, dates::toSerial(c));
  }
  // NULL places count as 0. Digits are cut toward zero: -2.567 with 2 places gives -2.56, and 1234
  // with -2 gives 1200.
  int places = argc > 1 && !isNull(a[1]) ? int(number(ctx, a[1])) : 0;
  resultNumber(ctx, fmt::truncDecimal(number(ctx, a[0]), places));
}

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  // Unlike in TRUNC, NULL places make the result NULL.
  if (isNull(a[0]) || (argc > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  if (isDate(a[0])) {
    // Rounds to the nearest midnight, with noon going up: 45000.5 becomes 45001.
    return resultDate(ctx, std::floor(sqlite3_value_double(a[0]) + 0.5));
  }
  int places = argc > 1 ? int(number(ctx, a[1])) : 0;
  // Halves are judged on the decimal text, so 1.005 with 2 places gives 1.01 although the double
  // itself lies slightly below 1.005.
  resultNumber(ctx, fmt::roundDecimal(number(ctx, a[0]), places));
}

void toChar(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  Session::Impl* s = sess(ctx);
  if (argc < 2 || isNull(a[1])) {
    // A mask that is given but NULL yields NULL; a missing mask means the session's own formats.
    if (argc >= 2) return sqlite3_result_null(ctx);
    if (isDate(a[0])) return resultText(ctx, fmt::dateToText(sqlite3_value_double(a[0]), s->nls.dateFormat));
    return resultText(ctx, text(ctx, a[0]));
  }
  std::string mask = text(ctx, a[1]);
  // Upper case serves the test alone; the formatters get the mask as written, since a date mask
  // may carry its case into the result.
  std::string um = sql::upperAscii(mask);
  // A number mask has digit places; "DD" alone is a day.
  bool numberMask = um.find_first_not_of("FM90GD.,$ ") == std::string::npos && um.find_first_of("90") != std::string::npos;
  if (numberMask && !isDate(a[0])) return resultText(ctx, fmt::numberToText(number(ctx, a[0]), mask, s->nls));
  // An unmarked number with a date mask is read as a serial, and text is first read in the
  // session's date format.
  resultText(ctx, fmt::dateToText(date(ctx, a[0]), mask));
}

void toDate(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  // A date (without a mask, also one bound as a value) is written in the session's date format and
  // read back, as Oracle converts it: under DD/MM/YYYY the time of day is lost. A number with a mask
  // is its digits (TO_DATE(20240115, 'YYYYMMDD')).
  const bool dateValue = isNumeric(a[0]) && (argc < 2 || isNull(a[1]) || isDate(a[0]));
  // A marked date takes this way even with a mask, so the mask then reads the date as the
  // session's format wrote it.
  std::string t = dateValue ? fmt::dateToText(sqlite3_value_double(a[0]), sess(ctx)->nls.dateFormat) : text(ctx, a[0]);
  if (argc < 2 || isNull(a[1])) return resultDate(ctx, fmt::nlsTextToDate(t, sess(ctx)->nls));
  resultDate(ctx, fmt::textToDate(t, text(ctx, a[1])));
}

void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  // A number passes unchanged, whatever the mask.
  if (isNumeric(a[0])) return sqlite3_result_value(ctx, a[0]);
  std::string t = text(ctx, a[0]);
  if (argc > 1 && !isNull(a[1])) {
    // A mask: its D and G stand for the session's characters; '.' and ',' for themselves.
    std::string mask = sql::upperAscii(text(ctx, a[1]));
    // A copy, so that switching to '.' and ',' lasts for this call and leaves the session's
    // settings alone.
    Nls nls = sess(ctx)->nls;
    if (mask.find('.') != std::string::npos) nls.decimal = '.', nls.group = ',';
    std::string clean;
    // Group characters are dropped before the conversion: with ',' as decimal and '.' as group,
    // '1.234,56' under '9G999D99' becomes '1234,56' and then 1234.56.
    for (char c : t)
      if (c != nls.group) clean += c;
    return resultNumber(ctx, fmt::nlsTextToNumber(clean, nls));
  }
  resultNumber(ctx, fmt::nlsTextToNumber(t, sess(ctx)->nls));
}

void instr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  for (int i = 0; i < argc; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  std::string s = text(ctx, a[0]), sub = text(ctx, a[1]);
  long pos = argc > 2 ? long(number(ctx, a[2])) : 1;
  long occ = argc > 3 ? long(number(ctx, a[3])) : 1;
  // Positions count from 1 or, when negative, from the end; a start of 0 has no place in either
  // direction and finds nothing.
  if (pos == 0 || occ < 1) return sqlite3_result_int64(ctx, 0);
  // Holds the byte offset where a character starts, plus one entry for the end of the text, hence
  // the count n is one less than its size. Searches run on bytes, and charAt turns a hit back into
  // a character index.
  auto off = utf8::offsets(s);
  long n = long(off.size()) - 1;
  auto charAt = [&](size_t byte) { return long(std::lower_bound(off.begin(), off.end(), byte) - off.begin()); };
  if (pos > 0) {
    // A start past the last character is set beyond the text's size, so the loop does not run and
    // the result is 0.
    size_t from = pos - 1 < n ? off[size_t(pos - 1)] : s.size() + 1;
    while (from <= s.size()) {
      size_t f = s.find(sub, from);
      if (f == std::string::npos) break;
      if (--occ == 0) return sqlite3_result_int64(ctx, charAt(f) + 1);
      // Going on one byte after the hit lets occurrences overlap: INSTR('aaa', 'aa', 1, 2) finds
      // the second at 2.
      from = f + 1;
    }
  } else {
    // For 'banana' and -1 this is 6 - 1 = 5, the last character. rfind accepts a match that starts
    // there or earlier, and the position returned still counts from the front.
    long start = n + pos;  // character index where the backward search starts
    if (start < 0) return sqlite3_result_int64(ctx, 0);
    size_t from = off[size_t(start)];
    while (true) {
      size_t f = s.rfind(sub, from);
      if (f == std::string::npos) break;
      if (--occ == 0) return sqlite3_result_int64(ctx, charAt(f) + 1);
      // Without this stop f - 1 would wrap around to the largest size_t and the search would start
      // again from the end.
      if (f == 0) break;
      from = f - 1;
    }
  }
  sqlite3_result_int64(ctx, 0);
}

void substr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  for (int i = 0; i < argc; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  std::string s = text(ctx, a[0]);
  auto off = utf8::offsets(s);
  long n = long(off.size()) - 1;
  long pos = long(std::trunc(number(ctx, a[1])));
  if (pos == 0) pos = 1;  // Oracle reads a start of 0 as 1
  // A negative start counts from the end: -3 in 'abcdef' gives 6 - 3 + 1 = 4, so the result begins
  // at 'd'.
  if (pos < 0) pos = n + pos + 1;
  if (pos < 1 || pos > n) return sqlite3_result_null(ctx);
  long len = argc > 2 ? long(std::trunc(number(ctx, a[2]))) : n;
  if (len < 1) return sqlite3_result_null(ctx);
  // The end is an exclusive character index, held to the text's length. SUBSTR('abcdef', 2, 3)
  // takes indexes 1 up to 4, which is 'bcd'.
  long end = std::min(n, pos - 1 + len);
  resultText(ctx, s.substr(off[size_t(pos - 1)], off[size_t(end)] - off[size_t(pos - 1)]));
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** a, bool left) {
  for (int i = 0; i < argc; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  std::string s = text(ctx, a[0]);
  long n = long(number(ctx, a[1]));
  std::string p = argc > 2 ? text(ctx, a[2]) : " ";
  // An empty fill has to leave here, because the loop below divides by its length.
  if (n < 1 || p.empty()) return sqlite3_result_null(ctx);
  auto off = utf8::offsets(s);
  long len = long(off.size()) - 1;
  // A text that is long enough is cut to its first n characters, on either side's padding:
  // LPAD('abcdef', 3) gives 'abc'.
  if (len >= n) return resultText(ctx, s.substr(0, off[size_t(n)]));
  auto poff = utf8::offsets(p);
  long plen = long(poff.size()) - 1;
  std::string fill;
  // The fill is repeated by whole characters, so a multi-byte one is not split. LPAD('7', 6, 'ab')
  // needs five and gives 'ababa7'.
  for (long k = 0; k < n - len; ++k) {
    long c = k % plen;
    fill += p.substr(poff[size_t(c)], poff[size_t(c + 1)] - poff[size_t(c)]);
  }
  resultText(ctx, left ? fill + s : s + fill);
}
void lpad(sqlite3_context* ctx, int argc, sqlite3_value** a) { pad(ctx, argc, a, true); }
void rpad(sqlite3_context* ctx, int argc, sqlite3_value** a) { pad(ctx, argc, a, false); }

void addMonths(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  double d = date(ctx, a[0]);
  long months = long(std::trunc(number(ctx, a[1])));
  // The time of day is set aside while the calendar date moves and is added back at the end.
  double frac = d - std::floor(d);
  dates::Civil c = dates::fromSerial(std::floor(d));
  bool lastDay = c.day == dates::daysInMonth(c.year, c.month);
  // Months are counted from year 0 with January as 0. For 31 January 2024 plus 1 this is 24288 + 0
  // + 1 = 24289, which divides into year 2024 and index 1, February.
  long total = long(c.year) * 12 + (c.month - 1) + months;
  c.year = int(total / 12);
  c.month = int(total % 12) + 1;
  int dim = dates::daysInMonth(c.year, c.month);
  // The last day of a month goes to the last day of the target, so 29 February 2024 plus 1 month
  // is 31 March; a day too high for the target is lowered, so 30 January 2024 gives 29 February.
  if (lastDay || c.day > dim) c.day = dim;  // month ends are kept
  resultDate(ctx, dates::toSerial(c) + frac);
}

void lastDay(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  double d = date(ctx, a[0]);
  double frac = d - std::floor(d);
  dates::Civil c = dates::fromSerial(std::floor(d));
  c.day = dates::daysInMonth(c.year, c.month);
  // The time of day is kept; it is the date part that moves to the month's end.
  resultDate(ctx, dates::toSerial(c) + frac);
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  resultText(ctx, utf8::upper(text(ctx, a[0])));
}
void lowerFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  resultText(ctx, utf8::lower(text(ctx, a[0])));
}

// Oracle's INITCAP: a letter after a letter or digit is lower case, any other letter upper case; every
// character outside ASCII counts as a letter, as the accented letters of Portuguese do.
void initcapFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const std::string s = text(ctx, a[0]);
  const auto at = utf8::offsets(s);
  std::string out;
  // Tells whether the character before was a letter or digit. It starts false and is updated after
  // the character is written, so 'da-silva' becomes 'Da-Silva'.
  bool dentro = false;
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    std::string_view c(s.data() + at[i], at[i + 1] - at[i]);
    // Unsigned, because isalnum is undefined for negative values; a first byte from 0x80 up
    // belongs to a character outside ASCII.
    const unsigned char b = static_cast<unsigned char>(c[0]);
    const bool palavra = b >= 0x80 || std::isalnum(b);
    out += dentro ? utf8::lower(c) : utf8::upper(c);
    dentro = palavra;
  }
  resultText(ctx, out);
}

// The second argument is a set of characters, not a prefix or suffix: LTRIM('xyxabc', 'xy') gives
// 'abc'. A text trimmed away entirely becomes NULL through resultText.
void trimSide(sqlite3_context* ctx, int argc, sqlite3_value** a, bool left, bool right) {
  if (isNull(a[0]) || (argc > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  std::string s = text(ctx, a[0]);
  std::string set = argc > 1 ? text(ctx, a[1]) : " ";
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && set.find(s[b]) != std::string::npos) ++b;
  if (right)
    while (e > b && set.find(s[e - 1]) != std::string::npos) --e;
  resultText(ctx, s.substr(b, e - b));
}
void trimFn(sqlite3_context* c, int n, sqlite3_value** a) { trimSide(c, n, a, true, true); }
void ltrimFn(sqlite3_context* c, int n, sqlite3_value** a) { trimSide(c, n, a, true, false); }
void rtrimFn(sqlite3_context* c, int n, sqlite3_value** a) { trimSide(c, n, a, false, true); }

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  std::string s = text(ctx, a[0]);
  // A NULL search text leaves the text as it is, while a NULL or missing replacement deletes the
  // matches.
  if (isNull(a[1])) return resultText(ctx, s);
  std::string from = text(ctx, a[1]), to = argc > 2 && !isNull(a[2]) ? text(ctx, a[2]) : "";
  std::string out;
  size_t p = 0;
  // The search resumes after the match in the source, so inserted text is not searched again:
  // REPLACE('aaa', 'aa', 'b') gives 'ba'.
  for (size_t f; (f = s.find(from, p)) != std::string::npos; p = f + from.size()) out += s.substr(p, f - p) + to;
  out += s.substr(p);
  resultText(ctx, out);
}

void lengthFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, std::int64_t(utf8::length(text(ctx, a[0]))));
}

void extreme(sqlite3_context* ctx, int argc, sqlite3_value** a, bool greatest) {
  for (int i = 0; i < argc; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  int best = 0;
  // The first argument decides how the whole list is compared: GREATEST(10, '9') compares values
  // and gives 10, GREATEST('10', '9') compares text and gives '9'.
  bool numeric = isNumeric(a[0]);
  for (int i = 1; i < argc; ++i) {
    bool better;
    if (numeric) better = greatest ? number(ctx, a[i]) > number(ctx, a[best]) : number(ctx, a[i]) < number(ctx, a[best]);
    else better = greatest ? text(ctx, a[i]) > text(ctx, a[best]) : text(ctx, a[i]) < text(ctx, a[best]);
    // The comparison is strict, so among equals the earliest argument stays. The winner is
    // returned in its own type, since conversion serves the comparison alone.
    if (better) best = i;
  }
  sqlite3_result_value(ctx, a[best]);
  if (isDate(a[best])) sqlite3_result_subtype(ctx, kDate);
}
void greatestFn(sqlite3_context* c, int n, sqlite3_value** a) { extreme(c, n, a, true); }
void leastFn(sqlite3_context* c, int n, sqlite3_value** a) { extreme(c, n, a, false); }

void modFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  double x = number(ctx, a[0]), y = number(ctx, a[1]);
  // A divisor of 0 returns x, as in Oracle. Otherwise the result takes the sign of x: MOD(-11, 4)
  // is -11 - 4 * -2 = -3.
  resultNumber(ctx, y == 0 ? x : x - y * std::trunc(x / y));
}

void chrFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  long c = long(number(ctx, a[0]));
  std::string s;
  // Writes the code as one, two or three UTF-8 bytes: 233 (0xE9) gives 0xC3 and 0xA9, which is
  // 'é'.
  if (c < 0x80) s += char(c);
  else if (c < 0x800) s += char(0xC0 | (c >> 6)), s += char(0x80 | (c & 0x3F));
  else s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
  resultText(ctx, s);
}

// Text bound into a DATE or NUMBER column goes through the session's NLS settings.
void nlsDate(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNumeric(a[0])) return sqlite3_result_value(ctx, a[0]);
  // The serial goes out without the date mark, being meant for a column, which would not keep it.
  sqlite3_result_double(ctx, fmt::nlsTextToDate(text(ctx, a[0]), sess(ctx)->nls));
}
void nlsNumber(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNumeric(a[0])) return sqlite3_result_value(ctx, a[0]);
  resultNumber(ctx, fmt::nlsTextToNumber(text(ctx, a[0]), sess(ctx)->nls));
}

// Registered without guarded, as it runs no code that throws.
void identity(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, a[0]); }

}  // namespace

void registerXmlFunctions(sqlite3* db, Session::Impl* s);
void registerDateColumnFunction(sqlite3* db, Session::Impl* s);

void registerOracleFunctions(sqlite3* db, Session::Impl* s) {
  struct Def {
    const char* name;
    int args;
    Fn fn;
  };
  // A count of -1 accepts a varying number of arguments, so decode checks its own minimum.
  // Functions with optional arguments have an entry per count, and SQLite itself refuses a call
  // with another count.
  static const Def defs[] = {
      {"NVL", 2, guarded<nvl>},          {"NVL2", 3, guarded<nvl2>},       {"DECODE", -1, guarded<decode>},
      {"TRUNC", 1, guarded<truncFn>},    {"TRUNC", 2, guarded<truncFn>},   {"ROUND", 1, guarded<roundFn>},
      {"ROUND", 2, guarded<roundFn>},    {"TO_CHAR", 1, guarded<toChar>},  {"TO_CHAR", 2, guarded<toChar>},
      {"TO_DATE", 1, guarded<toDate>},   {"TO_DATE", 2, guarded<toDate>},  {"TO_NUMBER", 1, guarded<toNumber>},
      {"TO_NUMBER", 2, guarded<toNumber>}, {"INSTR", 2, guarded<instr>},   {"INSTR", 3, guarded<instr>},
      {"INSTR", 4, guarded<instr>},      {"SUBSTR", 2, guarded<substr>},   {"SUBSTR", 3, guarded<substr>},
      {"LPAD", 2, guarded<lpad>},        {"LPAD", 3, guarded<lpad>},       {"RPAD", 2, guarded<rpad>},
      {"RPAD", 3, guarded<rpad>},        {"ADD_MONTHS", 2, guarded<addMonths>}, {"LAST_DAY", 1, guarded<lastDay>},
      {"UPPER", 1, guarded<upperFn>},    {"LOWER", 1, guarded<lowerFn>},   {"INITCAP", 1, guarded<initcapFn>},   {"TRIM", 1, guarded<trimFn>},
      {"LTRIM", 1, guarded<ltrimFn>},    {"LTRIM", 2, guarded<ltrimFn>},   {"RTRIM", 1, guarded<rtrimFn>},
      {"RTRIM", 2, guarded<rtrimFn>},    {"REPLACE", 2, guarded<replaceFn>}, {"REPLACE", 3, guarded<replaceFn>},
      {"LENGTH", 1, guarded<lengthFn>},  {"GREATEST", -1, guarded<greatestFn>}, {"LEAST", -1, guarded<leastFn>},
      {"MOD", 2, guarded<modFn>},        {"CHR", 1, guarded<chrFn>},       {"TO_CLOB", 1, identity},
      {"zv_nls_date", 1, guarded<nlsDate>}, {"zv_nls_number", 1, guarded<nlsNumber>},
  };
  // A name and count that SQLite already has, such as UPPER with 1, replaces the built-in on this
  // connection. DETERMINISTIC lets SQLite compute a call with constant arguments once per
  // statement. No destructor is passed, so the session stays with its owner.
  for (auto& d : defs)
    sqlite3_create_function_v2(db, d.name, d.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, s, d.fn, nullptr, nullptr,
                               nullptr);
  registerXmlFunctions(db, s);
  registerDateColumnFunction(db, s);
}

}  // namespace db
