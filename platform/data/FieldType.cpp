/*
 * Maps field types to their two sets of names and sorts them into numeric, date and blob groups,
 * which Field uses to choose formats and limits.
 */
#include "platform/data/FieldType.h"

namespace data {

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// type added without a name. Unknown, or a number outside the enum, reaches the fallback.
const char* FieldClassName(FieldType t) {
  switch (t) {
    case FieldType::String: return "TStringField";
    case FieldType::SmallInt: return "TSmallintField";
    case FieldType::Integer: return "TIntegerField";
    case FieldType::LargeInt: return "TLargeintField";
    case FieldType::Boolean: return "TBooleanField";
    case FieldType::Float: return "TFloatField";
    case FieldType::Currency: return "TCurrencyField";
    case FieldType::BCD: return "TBCDField";
    case FieldType::Date: return "TDateField";
    case FieldType::Time: return "TTimeField";
    case FieldType::DateTime: return "TDateTimeField";
    case FieldType::Memo: return "TMemoField";
    case FieldType::Blob: return "TBlobField";
    case FieldType::Unknown: break;
  }
  return "TField";
}

const char* FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::String: return "ftString";
    case FieldType::SmallInt: return "ftSmallint";
    case FieldType::Integer: return "ftInteger";
    case FieldType::LargeInt: return "ftLargeint";
    case FieldType::Boolean: return "ftBoolean";
    case FieldType::Float: return "ftFloat";
    case FieldType::Currency: return "ftCurrency";
    case FieldType::BCD: return "ftBCD";
    case FieldType::Date: return "ftDate";
    case FieldType::Time: return "ftTime";
    case FieldType::DateTime: return "ftDateTime";
    case FieldType::Memo: return "ftMemo";
    case FieldType::Blob: return "ftBlob";
    case FieldType::Unknown: break;
  }
  return "ftUnknown";
}

// Decides whether FormatFloat patterns and the digit limit apply to a field. Boolean is not
// numeric, so it gets neither.
bool IsNumericType(FieldType t) {
  switch (t) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt: case FieldType::Float:
    case FieldType::Currency: case FieldType::BCD:
      return true;
    default: return false;
  }
}

bool IsDateType(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

// Memo belongs here too, although Field::Coerce treats it as text and turns its empty value into
// Null.
bool IsBlobType(FieldType t) { return t == FieldType::Memo || t == FieldType::Blob; }

}  // namespace data
