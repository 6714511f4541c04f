/*
 * Converts a Value to a number, text or blob and prints it, following Oracle's conventions. Each
 * conversion branches on the stored type: NULL reads as 0 or empty text, and text must parse
 * completely to serve as a number. Integer reads of the remaining types go through the double
 * conversion, so they share its errors.
 */
#include "platform/db/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "platform/db/Dates.h"
#include "platform/db/Error.h"

namespace db {

namespace {
const Blob kEmptyBlob;

// Spaces around the number are allowed, but blank text or anything left over fails: " 12 " gives
// 12, "12abc" is refused.
bool parseNumber(const std::string& s, double& out) {
  const char* b = s.c_str();
  while (*b == ' ') ++b;
  if (!*b) return false;
  char* end = nullptr;
  out = std::strtod(b, &end);
  while (end && *end == ' ') ++end;
  return end && *end == 0;
}
}  // namespace

std::string oracleNumberText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "~" : "-~";
  // Below 1e15 whole numbers print exactly without an exponent; negative zero loses its sign.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return std::string(buf) == "-0" ? "0" : buf;
  }
  // Shortest text that reads back as the same double, at most the 15 significant digits of
  // Oracle's NUMBER-to-text conversion of a binary double.
  char buf[40];
  // Stops at the first precision that reads back equal, and at 15 digits in any case: 0.1 ends at
  // one digit, 1/3 at fifteen.
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (prec >= 15 || std::strtod(buf, nullptr) == v) break;
  }
  std::string s = buf;
  // %g switches to an exponent for small values: 0.00001 gives "1e-05", is printed again as
  // "0.000010000000000", and loses its trailing zeros here and its leading zero below, ending as
  // ".00001".
  if (s.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.15f", v);
    s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::int64_t Value::asIntOther() const {
  switch (type()) {
    case ValueType::Null: return 0;
    case ValueType::Integer: return std::get<std::int64_t>(data_);
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    default: return std::int64_t(std::llround(asDouble()));
  }
}

double Value::asDoubleOther() const {
  switch (type()) {
    case ValueType::Null: return 0;
    case ValueType::Integer: return double(std::get<std::int64_t>(data_));
    case ValueType::Float: return std::get<double>(data_);
    case ValueType::DateTime: return std::get<DateTime>(data_).serial;
    case ValueType::Text: {
      double d;
      if (!parseNumber(std::get<std::string>(data_), d))
        throw Error::oracle(ora::InvalidNumber, "invalid number", std::get<std::string>(data_));
      return d;
    }
    case ValueType::Blob: break;
  }
  throw Error::oracle(ora::InvalidNumber, "invalid number", "blob");
}

double Value::asDateTime() const { return asDouble(); }

std::string Value::asString() const {
  switch (type()) {
    case ValueType::Null: return {};
    case ValueType::Integer: return std::to_string(std::get<std::int64_t>(data_));
    case ValueType::Float: return oracleNumberText(std::get<double>(data_));
    case ValueType::DateTime: return dates::defaultText(std::get<DateTime>(data_).serial);
    case ValueType::Text: return std::get<std::string>(data_);
    case ValueType::Blob: {
      const Blob& b = std::get<Blob>(data_);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

// Other types, text included, are not converted: they yield one shared empty blob, which lets the
// function return a reference in every case.
const Blob& Value::asBlob() const {
  if (type() == ValueType::Blob) return std::get<Blob>(data_);
  return kEmptyBlob;
}

// A readable form that shows the type: NULL is spelled out, where asString() gives empty text, and
// a blob shows only its size.
std::ostream& operator<<(std::ostream& os, const Value& v) {
  switch (v.type()) {
    case ValueType::Null: return os << "NULL";
    case ValueType::Text: return os << "'" << v.asString() << "'";
    case ValueType::DateTime: return os << "date " << v.asString();
    case ValueType::Blob: return os << "blob(" << v.asBlob().size() << ")";
    default: return os << v.asString();
  }
}

}  // namespace db
