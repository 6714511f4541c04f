// The value of a Variant member or parameter (xsd:anyType): null or one simple value. On the wire
// it carries xsi:type; a reply's value is typed by its xsi:type, resolved by namespace.
//
//   soap::Variant v = std::string("abc");  v = std::int64_t{7};  v = soap::Variant{};  // null
//   if (v.isNull()) ...; v.text();          // the value as XML Schema text
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace soap {

class Variant {
public:
  using Storage = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

  Variant() = default;
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(std::int64_t n) : value_(n) {}
  Variant(int n) : value_(std::int64_t{n}) {}
  Variant(double d) : value_(d) {}
  Variant(bool b) : value_(b) {}

  bool isNull() const { return value_.index() == 0; }
  const Storage& value() const { return value_; }
  // The XML Schema type name written in xsi:type ("string", "long", "double", "boolean").
  const char* xsdType() const;
  // The value as XML Schema text ("" for null).
  std::string text() const;

  bool operator==(const Variant& other) const = default;

private:
  Storage value_;
};

}  // namespace soap
