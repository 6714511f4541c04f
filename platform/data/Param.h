#pragma once
// Parameters of queries and stored procedures: by name (any case) or position, with a value, a data
// type and a kind (input, output, input-output).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/FieldType.h"
#include "platform/data/Variant.h"

namespace data {

enum class ParamType { Unknown, Input, Output, InputOutput, Result };

class Param {
 public:
  explicit Param(std::string name, FieldType type = FieldType::Unknown, ParamType kind = ParamType::Unknown)
      : Name(std::move(name)), DataType(type), Type(kind) {}

  std::string Name;
  FieldType DataType;
  ParamType Type;
  bool Bound = false;  // a value was given (a detail query fills only unbound ones from its master)

  const Variant& Value() const { return value_; }
  bool IsNull() const { return value_.IsNull(); }
  // Setting a value keeps the declared data type; an unknown type follows the value.
  void SetValue(const Variant& v);
  void SetAsString(std::string_view v) { SetTyped(Variant(v), FieldType::String); }
  void SetAsFloat(double v) { SetTyped(Variant(v), FieldType::Float); }
  void SetAsInteger(std::int64_t v) { SetTyped(Variant(static_cast<long long>(v)), FieldType::Integer); }
  void SetAsDateTime(DateTime v) { SetTyped(Variant(v), FieldType::DateTime); }
  void SetAsBoolean(bool v) { SetTyped(Variant(v), FieldType::Boolean); }
  void Clear() {
    value_ = Variant();
    Bound = true;
  }

  std::string AsString() const { return value_.AsString(); }
  double AsFloat() const { return value_.AsFloat(); }
  std::int64_t AsInteger() const { return value_.AsInteger(); }
  DateTime AsDateTime() const { return value_.AsDateTime(); }

  // The value converted to the declared data type, as it goes to the database.
  Variant TypedValue() const;

 private:
  void SetTyped(Variant v, FieldType t) {
    value_ = std::move(v);
    DataType = t;
    Bound = true;
  }
  Variant value_;
};

class Params {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  Param& operator[](int i) const { return *items_.at(static_cast<size_t>(i)); }
  Param* FindParam(std::string_view name) const;
  // Unknown names raise DataError naming the parameter and the owner.
  Param& ParamByName(std::string_view name) const;
  Param& CreateParam(FieldType type, std::string name, ParamType kind);
  void Clear() { items_.clear(); }
  // Takes these names in order, keeping the values, types and kinds of names already present.
  void Rebuild(const std::vector<std::string>& names);

  std::string OwnerName;

 private:
  std::vector<std::unique_ptr<Param>> items_;
};

}  // namespace data
