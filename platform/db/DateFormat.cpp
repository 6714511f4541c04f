/*
 * Converts date serials to text and back under Oracle format masks. dateToText and textToDate both
 * have parseMask split the mask into elements and walk them in order: one appends to its output,
 * the other moves an index through the text. textToDate gathers the fields in a Civil and checks
 * the numeric ranges once the text is used up, since the year or month may come after the day.
 * nlsTextToDate chooses the mask itself, from the session's date format and the colons in the
 * text.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/db/Dates.h"
#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"

namespace db::fmt {

namespace {

enum class F { Literal, YYYY, YY, MM, MON, MONTH, DDD, DD, D, DY, DAY, HH24, HH12, MI, SS, AM, FM };

struct Item {
  F f;
  std::string text;  // literal
};

// Indexed by month - 1. The names are upper case because textToDate compares them with the
// upper-cased text.
const char* kMon[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* kMonth[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                        "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* kDay[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* kDy[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// Takes the first name in the table that matches at the current position, so a longer name must
// stand before any name it begins with: MONTH before MON, DDD before DD before D. DD/MM/YYYY
// becomes five items, two of them literals.
std::vector<Item> parseMask(std::string_view maskIn) {
  std::string m = sql::upperAscii(maskIn);
  std::vector<Item> out;
  static const std::pair<const char*, F> names[] = {
      {"YYYY", F::YYYY}, {"RRRR", F::YYYY}, {"MONTH", F::MONTH}, {"HH24", F::HH24}, {"HH12", F::HH12},
      {"MON", F::MON},   {"DAY", F::DAY},   {"YY", F::YY},       {"RR", F::YY},     {"MM", F::MM},
      {"DDD", F::DDD},
      {"DD", F::DD},     {"DY", F::DY},     {"HH", F::HH12},     {"MI", F::MI},     {"SS", F::SS},
      {"AM", F::AM},     {"PM", F::AM},     {"FM", F::FM},       {"D", F::D}};
  size_t i = 0;
  while (i < m.size()) {
    if (m[i] == '"') {
      size_t e = m.find('"', i + 1);
      if (e == std::string::npos) throw Error::oracle(1861, "literal does not match format string");
      out.push_back({F::Literal, std::string(maskIn.substr(i + 1, e - i - 1))});
      i = e + 1;
      continue;
    }
    bool found = false;
    for (auto& [n, f] : names) {
      size_t len = std::char_traits<char>::length(n);
      if (m.compare(i, len, n) == 0) {
        out.push_back({f, {}});
        i += len;
        found = true;
        break;
      }
    }
    if (found) continue;
    if (std::isalnum((unsigned char)m[i]))
      throw Error::oracle(1821, "date format not recognized", std::string(maskIn));
    out.push_back({F::Literal, std::string(1, m[i])});
    ++i;
  }
  return out;
}

// The second modulo keeps days before serial 0 in range: serial -8 gives -2 % 7 = -2, then 5, a
// Friday.
int weekday(double serial) {  // 0 = Sunday; serial 0 (1899-12-30) was a Saturday
  long d = long(std::floor(serial));
  return int(((d + 6) % 7 + 7) % 7);
}

}  // namespace

std::string dateToText(double serial, std::string_view mask) {
  dates::Civil c = dates::fromSerial(serial);
  std::string out;
  bool fm = false;
  char buf[16];
  auto num = [&](int v, int width) {
    if (fm) std::snprintf(buf, sizeof buf, "%d", v);
    else std::snprintf(buf, sizeof buf, "%0*d", width, v);
    out += buf;
  };
  for (auto& it : parseMask(mask)) {
    switch (it.f) {
      case F::Literal: out += it.text; break;
      // Each FM switches zero padding for the numbers after it: 5 March gives 5/3 under FMDD/MM
      // and 05/03 under DD/MM.
      case F::FM: fm = !fm; break;
      case F::YYYY: num(c.year, 4); break;
      case F::YY: num(c.year % 100, 2); break;
      case F::MM: num(c.month, 2); break;
      case F::MON: out += kMon[c.month - 1]; break;
      case F::MONTH: out += kMonth[c.month - 1]; break;
      case F::DDD: {
        // Day of the year, 001 to 366.
        dates::Civil first{c.year, 1, 1, 0, 0, 0};
        num(int(std::floor(serial) - std::floor(dates::toSerial(first))) + 1, 3);
        break;
      }
      case F::DD: num(c.day, 2); break;
      case F::D: num(weekday(serial) + 1, 1); break;
      case F::DY: out += kDy[weekday(serial)]; break;
      case F::DAY: out += kDay[weekday(serial)]; break;
      case F::HH24: num(c.hour, 2); break;
      // Midnight and noon both print 12, and 13 prints 01.
      case F::HH12: num(c.hour % 12 == 0 ? 12 : c.hour % 12, 2); break;
      case F::MI: num(c.minute, 2); break;
      case F::SS: num(c.second, 2); break;
      case F::AM: out += c.hour < 12 ? "AM" : "PM"; break;
    }
  }
  return out;
}

double textToDate(std::string_view text, std::string_view mask) {
  auto items = parseMask(mask);
  // A text that ends early leaves January, day 1 or midnight in the fields it did not reach. Year
  // 0 only holds the place until the mask's year or the current one is stored.
  dates::Civil c{0, 1, 1, 0, 0, 0};
  bool pm = false, twelve = false;
  int dayOfYear = 0;
  size_t i = 0;
  auto bad = [&](int code, const char* msg) -> Error { return Error::oracle(code, msg, std::string(text)); };
  auto skipBlank = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  // Takes at least one digit and at most maxDigits, so 5/3/2024 reads under DD/MM/YYYY and
  // 20240305 divides by width under YYYYMMDD. The callers' limit of four digits or fewer keeps
  // std::stoi within int.
  auto number = [&](size_t maxDigits) {
    skipBlank();
    size_t b = i;
    while (i < text.size() && i - b < maxDigits && std::isdigit((unsigned char)text[i])) ++i;
    if (i == b) throw bad(1858, "a non-numeric character was found where a numeric was expected");
    return std::stoi(std::string(text.substr(b, i - b)));
  };
  bool yearSeen = false;
  for (auto& it : items) {
    if (i >= text.size()) {
      if (it.f == F::Literal) continue;
      break;  // Oracle lets the text end early: the rest of the mask takes its defaults
    }
    switch (it.f) {
      case F::Literal: {
        char m = it.text.empty() ? 0 : it.text[0];
        char t = text[i];
        bool sep = [](char x) { return x == '/' || x == '-' || x == '.' || x == ':' || x == ' ' || x == ','; }(m);
        // Separators are interchangeable: 05.03.2024 reads under DD/MM/YYYY. Only a digit is
        // refused here, since taking it as a separator would lose part of a number.
        if (it.text.size() == 1 && sep) {
          if (t == m || ((m == '/' || m == '-') && (t == '/' || t == '-')) || (m == ' ' && t == ' '))
            ++i;
          else if (std::isdigit((unsigned char)t))
            throw bad(1861, "literal does not match format string");
          else ++i;
        } else {
          if (text.substr(i, it.text.size()) != it.text) throw bad(1861, "literal does not match format string");
          i += it.text.size();
        }
        break;
      }
      case F::FM: break;
      case F::YYYY: c.year = number(4); yearSeen = true; break;
      case F::YY: {
        int y = number(2);
        // Two-digit years fall between 1950 and 2049: 49 gives 2049 and 50 gives 1950, for YY and
        // RR alike.
        c.year = y < 50 ? 2000 + y : 1900 + y;
        yearSeen = true;
        break;
      }
      case F::MM: c.month = number(2); break;
      case F::MON:
      case F::MONTH: {
        skipBlank();
        bool ok = false;
        std::string rest = sql::upperAscii(text.substr(i));
        for (int k = 0; k < 12 && !ok; ++k) {
          std::string full = kMonth[k], abbr = kMon[k];
          // Under MONTH the full name is tried before the abbreviation, so that the index passes
          // all of it: MAIO moves four bytes, MAI three.
          if (it.f == F::MONTH && rest.rfind(full, 0) == 0) { c.month = k + 1; i += full.size(); ok = true; }
          else if (rest.rfind(abbr, 0) == 0) { c.month = k + 1; i += abbr.size(); ok = true; }
        }
        if (!ok) throw bad(1843, "not a valid month");
        break;
      }
      case F::DDD: dayOfYear = number(3); break;
      case F::DD: c.day = number(2); break;
      case F::D: number(1); break;
      case F::DY:
      case F::DAY:
        while (i < text.size() && std::isalpha((unsigned char)text[i])) ++i;
        break;
      case F::HH24: c.hour = number(2); break;
      case F::HH12: c.hour = number(2); twelve = true; break;
      case F::MI: c.minute = number(2); break;
      case F::SS: c.second = number(2); break;
      case F::AM: {
        std::string r = sql::upperAscii(text.substr(i, 2));
        pm = r == "PM";
        i += 2;
        break;
      }
    }
  }
  skipBlank();
  if (i < text.size()) throw bad(1830, "date format picture ends before converting entire input string");
  if (!yearSeen) {
    // Oracle takes the current year when the mask has none.
    c.year = dates::fromSerial(dates::localNow()).year;
  }
  if (twelve) {
    if (c.hour < 1 || c.hour > 12) throw bad(1849, "hour must be between 1 and 12");
    // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15. Without a twelve-hour field the AM or PM
    // read has no effect.
    c.hour = c.hour % 12 + (pm ? 12 : 0);
  }
  if (dayOfYear) {
    const int days = dates::daysInMonth(c.year, 2) == 29 ? 366 : 365;
    if (dayOfYear < 1 || dayOfYear > days) throw bad(1848, "day of year must be between 1 and 365 (366 for leap year)");
    // The day of the year overrides a month and day read from the text. Day 60 loses January's 31
    // and leaves 29: in 2023 February's 28 go too, giving 1 March; in 2024 it stays 29 February.
    c.month = 1;
    while (dayOfYear > dates::daysInMonth(c.year, c.month)) dayOfYear -= dates::daysInMonth(c.year, c.month++);
    c.day = dayOfYear;
  }
  // The month is checked first because daysInMonth indexes its table with it. number() cannot
  // return a negative, so the time fields below need only an upper limit.
  if (c.month < 1 || c.month > 12) throw bad(1843, "not a valid month");
  if (c.day < 1 || c.day > dates::daysInMonth(c.year, c.month))
    throw bad(1847, "day of month must be between 1 and last day of month");
  if (c.hour > 23) throw bad(1850, "hour must be between 0 and 23");
  if (c.minute > 59) throw bad(1851, "minutes must be between 0 and 59");
  if (c.second > 59) throw bad(1852, "seconds must be between 0 and 59");
  if (c.year < 1) throw bad(1841, "(full) year must be between -4713 and +9999, and not be 0");
  return dates::toSerial(c);
}

double nlsTextToDate(std::string_view text, const Nls& nls) {
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The module's texts are the short date format, sometimes followed by a time.
  if (t.find(':') != std::string::npos) {
    // One colon means hours and minutes, two or more also seconds: 05/03/2024 14:30 is read with
    // HH24:MI after the date format.
    size_t colons = std::count(t.begin(), t.end(), ':');
    return textToDate(t, nls.dateFormat + (colons >= 2 ? " HH24:MI:SS" : " HH24:MI"));
  }
  return textToDate(t, nls.dateFormat);
}

}  // namespace db::fmt
