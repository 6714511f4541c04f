/*
 * Converts values in both directions between dataset variants and database values. Writing goes by
 * what the variant holds, and the field type matters only for strings. Reading with a field type
 * coerces the value to that type, falling back on the untyped overload, which keeps the value's
 * own type, before converting further.
 */
#include "platform/data/DbValues.h"

#include <cmath>

#include "platform/data/FormatSettings.h"

namespace data {

db::Value ToDbValue(const Variant& v, FieldType type) {
  switch (v.Type()) {
    case VarType::Null: return db::Value();
    case VarType::Boolean: return db::Value::integer(v.AsBoolean() ? 1 : 0);
    case VarType::Integer: return db::Value::integer(v.AsInteger());
    case VarType::Float: return db::Value::real(v.AsFloat());
    case VarType::DateTime: return db::Value::dateTime(v.AsDateTime().serial);
    case VarType::String: {
      const std::string& s = *v.StringPtr();
      // The same string is sent as raw bytes for a Blob field and as text for any other type.
      if (type == FieldType::Blob) return db::Value::blob(db::Blob(s.begin(), s.end()));
      return db::Value::text(s);
    }
  }
  return db::Value();
}

Variant FromDbValue(const db::Value& v) {
  switch (v.type()) {
    case db::ValueType::Null: return Variant();
    case db::ValueType::Integer: return Variant(static_cast<long long>(v.asInt()));
    case db::ValueType::Float: return Variant(v.asDouble());
    case db::ValueType::Text: return Variant(v.asString());
    case db::ValueType::DateTime: return Variant(DateTime{v.asDateTime()});
    case db::ValueType::Blob: {
      const db::Blob& b = v.asBlob();
      return Variant(std::string(b.begin(), b.end()));
    }
  }
  return Variant();
}

Variant FromDbValue(const db::Value& v, FieldType type) {
  // Null stays null for every field type, so no conversion below has to deal with it.
  if (v.isNull()) return Variant();
  switch (type) {
    case FieldType::String:
    case FieldType::Memo:
      if (v.type() == db::ValueType::Text) return Variant(v.asString());
      if (v.type() == db::ValueType::Float) return Variant(FloatToStr(v.asDouble()));
      if (v.type() == db::ValueType::DateTime) return Variant(DateTimeToStr(DateTime{v.asDateTime()}));
      // Integers and blobs get here; a blob's bytes become the string unchanged.
      return FromDbValue(v).AsString();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
      if (v.isNumber() || v.type() == db::ValueType::DateTime) return Variant(v.asDouble());
      return Variant(FromDbValue(v).AsFloat());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      // Taken directly, since a detour through double would lose exactness beyond 2^53.
      if (v.type() == db::ValueType::Integer) return Variant(static_cast<long long>(v.asInt()));
      // Rounds instead of truncating: 2.7 gives 3. Under the default rounding mode ties go to the
      // even neighbour, so 2.5 gives 2 and 3.5 gives 4.
      return Variant(static_cast<long long>(std::nearbyint(FromDbValue(v).AsFloat())));
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
      // A plain number is taken as the DateTime serial itself, the same quantity ToDbValue writes.
      if (v.isNumber() || v.type() == db::ValueType::DateTime) return Variant(DateTime{v.asDouble()});
      return Variant(FromDbValue(v).AsDateTime());
    case FieldType::Boolean: return Variant(FromDbValue(v).AsBoolean());
    default: return FromDbValue(v);
  }
}

}  // namespace data
