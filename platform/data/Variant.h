#pragma once
// The value a field, a parameter or a Locate key holds: Null or one typed value, as the original's
// variants. Dates are day serials (days since 1899-12-30, fraction = time of day).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace data {

struct DateTime {
  double serial = 0;
  auto operator<=>(const DateTime&) const = default;
};

enum class VarType { Null, Boolean, Integer, Float, String, DateTime };

class Variant {
 public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : v_(v) {}
  Variant(int v) : v_(std::int64_t{v}) {}
  Variant(long v) : v_(std::int64_t{v}) {}
  Variant(long long v) : v_(std::int64_t{v}) {}
  Variant(unsigned v) : v_(std::int64_t{v}) {}
  Variant(double v) : v_(v) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(DateTime v) : v_(v) {}

  VarType Type() const { return static_cast<VarType>(v_.index()); }
  bool IsNull() const { return v_.index() == 0; }

  // Conversions follow the original's variant rules; a text that is no number raises ConversionError.
  bool AsBoolean() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;
  DateTime AsDateTime() const;

  // Direct access for hot paths (nullptr when the variant holds another type).
  const std::string* StringPtr() const { return std::get_if<std::string>(&v_); }

  // Same kind of value and equal (numbers compare by value across integer and float).
  bool operator==(const Variant& other) const;

 private:
  friend class RowStore;  // loads stored texts into an existing value's buffer
  std::variant<std::monostate, bool, std::int64_t, double, std::string, DateTime> v_;
};

// Ordering used by sorts and filters: Null first, numbers and dates by value, texts by bytes.
int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive = false);

}  // namespace data
