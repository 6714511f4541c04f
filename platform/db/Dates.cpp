/*
 * Turns civil dates and times into serials and back through a day count from 1970-01-01, shifted
 * by kUnixSerial. toSerial and fromSerial are the two directions, and localNow and defaultText
 * build on them. toSerial does not check its fields, so a caller must have them in range first,
 * for instance by validDate.
 */
#include "platform/db/Dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace db::dates {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t unixDays(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that the leap day falls at the end: February 2024 belongs to
  // 2023.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}
void civilFromUnixDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}
constexpr std::int64_t kUnixSerial = 25569;  // serial of 1970-01-01
}  // namespace

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked; validDate tests it before calling.
int daysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

bool validDate(int y, int m, int d) { return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m) && y > 0; }

std::int64_t daysFromCivil(int y, int m, int d) { return unixDays(y, unsigned(m), unsigned(d)) + kUnixSerial; }

double toSerial(const Civil& c) {
  return double(daysFromCivil(c.year, c.month, c.day)) + (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
}

Civil fromSerial(double serial) {
  // Rounding the whole serial to seconds first lets a time just short of midnight carry into the
  // next day instead of showing 24:00:00.
  std::int64_t secs = std::llround(serial * 86400.0);
  // Division rounded down, so the remainder is never negative: -0.25 is -21600 seconds, day -1
  // with 64800 left, which is 18:00.
  std::int64_t day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t rem = secs - day * 86400;
  Civil c;
  civilFromUnixDays(day - kUnixSerial, c.year, c.month, c.day);
  c.hour = int(rem / 3600);
  c.minute = int(rem / 60 % 60);
  c.second = int(rem % 60);
  return c;
}

double localNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  double frac = double(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) / 86400000.0;
  Civil c{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return toSerial(c) + frac;
}

std::string defaultText(double serial) {
  Civil c = fromSerial(serial);
  char buf[40];
  if (c.hour || c.minute || c.second)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute,
                  c.second);
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year);
  return buf;
}

}  // namespace db::dates
