#pragma once
// A typed value crossing the database boundary: bind parameters, column values, routine arguments.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

enum class ValueType { Null, Integer, Float, Text, DateTime, Blob };

using Blob = std::vector<std::uint8_t>;

// Date-time serial: days since 1899-12-30, the fraction being the time of day.
struct DateTime {
  double serial = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Value {
 public:
  Value() = default;
  static Value null() { return Value(); }
  static Value integer(std::int64_t v) { return Value(Data(v)); }
  static Value real(double v) { return Value(Data(v)); }
  // Oracle stores no empty text: an empty string is NULL.
  static Value text(std::string v) { return v.empty() ? Value() : Value(Data(std::move(v))); }
  static Value dateTime(double serial) { return Value(DateTime{serial}); }
  // Text copied straight into the value (the engine's column reads); empty text is NULL. Built in
  // place: a row loop pays one copy of the text and no visit of the variant.
  static Value textOf(const char* p, std::size_t n) {
    return n ? Value(std::in_place_type<std::string>, p, n) : Value();
  }
  static Value blob(Blob v) { return Value(Data(std::move(v))); }

  // Convenience conversions for call sites: Value(3), Value(2.5), Value("x").
  Value(int v) : data_(std::int64_t(v)) {}
  Value(std::int64_t v) : data_(v) {}
  Value(long long v) : data_(std::int64_t(v)) {}
  Value(double v) : data_(v) {}
  Value(const char* v) : Value(text(v)) {}
  Value(std::string v) : Value(text(std::move(v))) {}
  Value(std::string_view v) : Value(text(std::string(v))) {}
  Value(DateTime v) : data_(v) {}

  Value(const Value&) = default;
  Value(Value&&) = default;
  Value& operator=(Value&&) = default;
  Value& operator=(const Value& other);

  ValueType type() const { return ValueType(data_.index()); }
  bool isNull() const { return data_.index() == 0; }
  bool isNumber() const { return type() == ValueType::Integer || type() == ValueType::Float; }

  // Conversions follow Oracle's implicit rules: numbers from numeric text, text of numbers as
  // Oracle writes it (0.5 -> ".5"); NULL becomes 0 / "" / empty blob.
  std::int64_t asInt() const {
    if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return *i;
    return asIntOther();
  }
  double asDouble() const {  // also the serial of a date-time
    // Numbers inline: row loops read them once per cell.
    if (const double* d = std::get_if<double>(&data_)) return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return double(*i);
    return asDoubleOther();
  }
  std::string asString() const;
  // The text itself, without copying it: empty for NULL and for a value that is no text (asString
  // writes numbers and dates as text; this does not).
  std::string_view textView() const {
    const std::string* t = std::get_if<std::string>(&data_);
    return t ? std::string_view(*t) : std::string_view();
  }
  double asDateTime() const;  // serial; text is read as a number
  const Blob& asBlob() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  using Data = std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Blob>;
  explicit Value(Data d) : data_(std::move(d)) {}
  Value(std::in_place_type_t<std::string>, const char* p, std::size_t n) : data_(std::in_place_type<std::string>, p, n) {}
  double asDoubleOther() const;  // neither integer nor float
  std::int64_t asIntOther() const;  // no integer
  // NULL, a number or a date: nothing held that a copy must take or let go of.
  bool plain() const {
    const std::size_t k = data_.index();
    return k <= 4 && k != 3;
  }
  Data data_;
};

inline Value& Value::operator=(const Value& other) {
  // A plain value copied over another (a value bound per call) is written in place, without the
  // variant's look at the kind of either side and its call through a table for each.
  if (this != &other && plain() && other.plain()) {
    switch (other.data_.index()) {
      case 1: {
        const std::int64_t i = *std::get_if<std::int64_t>(&other.data_);
        std::construct_at(&data_, std::in_place_index<1>, i);
        break;
      }
      case 2: {
        const double d = *std::get_if<double>(&other.data_);
        std::construct_at(&data_, std::in_place_index<2>, d);
        break;
      }
      case 4: {
        const DateTime t = *std::get_if<DateTime>(&other.data_);
        std::construct_at(&data_, std::in_place_index<4>, t);
        break;
      }
      default: std::construct_at(&data_); break;
    }
    return *this;
  }
  data_ = other.data_;
  return *this;
}

// For test output and logs: the type and the text ("NULL", "3", "'abc'", "date 15/03/2023").
std::ostream& operator<<(std::ostream& os, const Value& v);

// Text of a number as Oracle writes it when it turns a number into text: no trailing zeros,
// no leading zero before the decimal point (0.5 -> ".5", -0.5 -> "-.5", 3.0 -> "3").
std::string oracleNumberText(double v);

}  // namespace db
