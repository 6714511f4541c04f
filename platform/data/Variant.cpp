/*
 * Converts a variant's stored value to the type a caller asks for, and decides equality and order
 * between two variants. The numeric conversions branch on the stored type and send text through
 * one number parser, which raises ConversionError when the text is no number. Null converts to
 * false, zero or empty text instead of failing. Ordering builds on these conversions, so a text
 * can be ranked against a number by value, while equality crosses types for integers and floats
 * alone.
 */
#include "platform/data/Variant.h"

#include <cmath>
#include <strings.h>

#include "platform/data/Errors.h"
#include "platform/data/FormatSettings.h"

namespace data {

namespace {

double TextToFloat(const std::string& s) {
  // The application's own separators are tried first, so the dot spelling counts only for a text
  // they reject.
  if (auto v = TryStrToFloat(s)) return *v;
  // Texts from the database carry a dot; accept that spelling as well.
  FormatSettings dot = AppFormatSettings();
  dot.DecimalSeparator = '.';
  if (auto v = TryStrToFloat(s, dot)) return *v;
  throw ConversionError("'" + s + "' não é um valor numérico válido");
}

}  // namespace

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::Null: return false;
    case VarType::Boolean: return std::get<bool>(v_);
    case VarType::Integer: return std::get<std::int64_t>(v_) != 0;
    case VarType::Float: return std::get<double>(v_) != 0;
    case VarType::DateTime: return std::get<DateTime>(v_).serial != 0;
    case VarType::String: {
      const auto& s = std::get<std::string>(v_);
      // Besides the English words, "s" and "n" in either case mean yes and no. Other text must
      // read as a number, so "2" is true.
      if (strcasecmp(s.c_str(), "true") == 0 || strcasecmp(s.c_str(), "s") == 0) return true;
      if (strcasecmp(s.c_str(), "false") == 0 || strcasecmp(s.c_str(), "n") == 0) return false;
      return TextToFloat(s) != 0;
    }
  }
  return false;
}

std::int64_t Variant::AsInteger() const {
  switch (Type()) {
    case VarType::Null: return 0;
    // True is -1 rather than 1, here and in AsFloat, which also makes true sort before false in
    // CompareVariants.
    case VarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case VarType::Integer: return std::get<std::int64_t>(v_);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    case VarType::Float: return static_cast<std::int64_t>(std::nearbyint(std::get<double>(v_)));
    case VarType::DateTime: return static_cast<std::int64_t>(std::nearbyint(std::get<DateTime>(v_).serial));
    case VarType::String: return static_cast<std::int64_t>(std::nearbyint(TextToFloat(std::get<std::string>(v_))));
  }
  return 0;
}

double Variant::AsFloat() const {
  switch (Type()) {
    case VarType::Null: return 0;
    case VarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case VarType::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case VarType::Float: return std::get<double>(v_);
    case VarType::DateTime: return std::get<DateTime>(v_).serial;
    case VarType::String: return TextToFloat(std::get<std::string>(v_));
  }
  return 0;
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Null: return {};
    case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Integer: return std::to_string(std::get<std::int64_t>(v_));
    case VarType::Float: return FloatToStr(std::get<double>(v_));
    case VarType::DateTime: return DateTimeToStr(std::get<DateTime>(v_));
    case VarType::String: return std::get<std::string>(v_);
  }
  return {};
}

DateTime Variant::AsDateTime() const {
  switch (Type()) {
    case VarType::DateTime: return std::get<DateTime>(v_);
    case VarType::String: {
      const auto& s = std::get<std::string>(v_);
      if (auto d = TryStrToDateTime(s)) return *d;
      throw ConversionError("'" + s + "' não é uma data válida");
    }
    // Numbers are taken as day serials, and Null becomes serial 0, which is 1899-12-30.
    default: return DateTime{AsFloat()};
  }
}

bool Variant::operator==(const Variant& o) const {
  auto numeric = [](VarType t) { return t == VarType::Integer || t == VarType::Float; };
  if (numeric(Type()) && numeric(o.Type())) return AsFloat() == o.AsFloat();
  // Different types do not match here: integer 1 and text "1" are unequal, while two Nulls are
  // equal.
  return v_ == o.v_;
}

int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  const std::string* sa = a.StringPtr();
  const std::string* sb = b.StringPtr();
  if (sa && sb) {
    int c = caseInsensitive ? strcasecmp(sa->c_str(), sb->c_str()) : sa->compare(*sb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (sa || sb) {
    // A text against a number or date: compare by value when the text reads as one, else as texts.
    try {
      // A date on either side makes both be read as dates. By value, "10" against 9 gives 1; "abc"
      // against 5 throws in AsFloat and is settled by comparing "abc" with "5".
      double x = a.Type() == VarType::DateTime || b.Type() == VarType::DateTime ? a.AsDateTime().serial : a.AsFloat();
      double y = a.Type() == VarType::DateTime || b.Type() == VarType::DateTime ? b.AsDateTime().serial : b.AsFloat();
      return x < y ? -1 : (x > y ? 1 : 0);
    } catch (const ConversionError&) {
      std::string x = a.AsString(), y = b.AsString();
      int c = caseInsensitive ? strcasecmp(x.c_str(), y.c_str()) : x.compare(y);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  double x = a.AsFloat(), y = b.AsFloat();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace data
