// XML Schema value objects held by contracts: a date-time and a decimal, each kept as its exact
// lexical text so that nothing is lost between the wire and the caller (no binary rounding, time
// zones kept as written).
//
//   auto* d = new soap::TXSDecimal("12345678901234567890.123456");
//   auto* t = new soap::TXSDateTime("2024-02-29T23:59:59.123-03:00");
//   t->year(); t->month(); t->hasTimeZone(); t->timeZoneMinutes();    // -180
//   t->text();                                                         // as given (a view of it)
//   contract->Valor(d);                                                // the contract owns it now
//
// A text that is not of the type's lexical form throws soap::ValueError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace soap {

class ValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TXSDateTime {
public:
  TXSDateTime();                                 // 0001-01-01T00:00:00
  explicit TXSDateTime(std::string_view text);
  TXSDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  ~TXSDateTime();
  TXSDateTime(const TXSDateTime& other);
  TXSDateTime& operator=(const TXSDateTime& other) = default;

  void setText(std::string_view text);           // validates
  std::string_view text() const { return long_.empty() ? std::string_view(short_, shortSize_) : long_; }
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int millisecond() const { return millisecond_; }
  bool hasTimeZone() const { return hasZone_; }
  int timeZoneMinutes() const { return zoneMinutes_; }  // east of UTC; 0 for "Z"

  // Objects alive now, for ownership checks.
  static long liveInstances();

private:
  // The text as given: in place when it is as short as nearly every date-time is (a reply holds
  // thousands of them), else on the heap.
  static constexpr std::size_t kShort = 40;
  char short_[kShort] = {};
  std::uint8_t shortSize_ = 0;
  std::string long_;
  int year_ = 1, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  bool hasZone_ = false;
  int zoneMinutes_ = 0;
};

class TXSDecimal {
public:
  TXSDecimal();                                  // "0"
  explicit TXSDecimal(std::string_view text);
  ~TXSDecimal();
  TXSDecimal(const TXSDecimal& other);
  TXSDecimal& operator=(const TXSDecimal& other) = default;

  void setText(std::string_view text);           // validates: [+-]digits[.digits]
  const std::string& text() const { return text_; }
  // Nearest double, for display and arithmetic where exactness is not needed.
  double toDouble() const;

  static long liveInstances();

private:
  std::string text_;
};

}  // namespace soap
