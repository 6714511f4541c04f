#pragma once
// Field data types and the class names the original gave their fields ("TStringField",
// "TFloatField", ...). Screens and filter builders decide on the class name, so it must be stable.
#include <string_view>

namespace data {

enum class FieldType {
  Unknown,
  String,
  SmallInt,
  Integer,
  LargeInt,
  Boolean,
  Float,
  Currency,
  BCD,
  Date,
  Time,
  DateTime,
  Memo,
  Blob,
};

const char* FieldClassName(FieldType type);
const char* FieldTypeName(FieldType type);  // "ftString", "ftFloat", ...
bool IsNumericType(FieldType type);
bool IsDateType(FieldType type);
bool IsBlobType(FieldType type);

}  // namespace data
