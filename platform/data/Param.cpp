/*
 * Holds named parameter values with their declared types, and converts each value to its type when
 * it is asked for that way. Params owns the parameters on the heap and matches names without
 * regard to case, so a list rebuilt from a new text can carry existing ones over.
 */
#include "platform/data/Param.h"

#include <algorithm>
#include <cctype>

#include "platform/data/AsciiText.h"
#include "platform/data/Errors.h"

namespace data {

void Param::SetValue(const Variant& v) {
  value_ = v;
  Bound = true;
  // A Null leaves the type Unknown, so a later value can still decide it.
  if (DataType == FieldType::Unknown) {
    switch (v.Type()) {
      case VarType::String: DataType = FieldType::String; break;
      case VarType::Integer: DataType = FieldType::Integer; break;
      case VarType::Float: DataType = FieldType::Float; break;
      case VarType::DateTime: DataType = FieldType::DateTime; break;
      case VarType::Boolean: DataType = FieldType::Boolean; break;
      case VarType::Null: break;
    }
  }
}

Variant Param::TypedValue() const {
  // Null goes out untyped, before any conversion is tried.
  if (value_.IsNull()) return value_;
  try {
    switch (DataType) {
      case FieldType::String:
      case FieldType::Memo:
        return value_.StringPtr() ? value_ : Variant(value_.AsString());
      case FieldType::SmallInt:
      case FieldType::Integer:
      case FieldType::LargeInt:
        return Variant(static_cast<long long>(value_.AsInteger()));
      case FieldType::Float:
      case FieldType::Currency:
      case FieldType::BCD:
        return Variant(value_.AsFloat());
      case FieldType::Date:
      case FieldType::Time:
      case FieldType::DateTime:
        return Variant(value_.AsDateTime());
      case FieldType::Boolean:
        return Variant(value_.AsBoolean());
      default:
        return value_;
    }
  } catch (const ConversionError&) {
    // Raised anew with the parameter's name and type, which the conversion itself does not know.
    throw ConversionError("'" + value_.AsString() + "' não é um valor válido para o parâmetro '" + Name + "' (" +
                          FieldTypeName(DataType) + ")");
  }
}

Param* Params::FindParam(std::string_view name) const {
  // One leading colon is dropped, so ":Codigo" finds "Codigo".
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  for (auto& p : items_)
    if (EqualsNoCase(p->Name, name)) return p.get();
  return nullptr;
}

Param& Params::ParamByName(std::string_view name) const {
  if (Param* p = FindParam(name)) return *p;
  throw DataError(OwnerName + ": Parâmetro '" + std::string(name) + "' não encontrado");
}

Param& Params::CreateParam(FieldType type, std::string name, ParamType kind) {
  items_.push_back(std::make_unique<Param>(std::move(name), type, kind));
  // The reference survives later additions: the vector moves its pointers, not the parameters.
  return *items_.back();
}

void Params::Rebuild(const std::vector<std::string>& names) {
  // The same names in the same order (another text of the same parameters): every one stays.
  if (items_.size() == names.size() &&
      std::equal(names.begin(), names.end(), items_.begin(),
                 [](const std::string& n, const std::unique_ptr<Param>& p) { return p && p->Name == n; }))
    return;
  std::vector<std::unique_ptr<Param>> next;
  for (const auto& n : names) {
    // A match is moved out, leaving a null that later passes skip. A name listed twice thus gets
    // the old parameter first and a new one second.
    std::unique_ptr<Param> kept;
    for (auto& p : items_)
      if (p && EqualsNoCase(p->Name, n)) {
        kept = std::move(p);
        break;
      }
    if (!kept) kept = std::make_unique<Param>(n, FieldType::Unknown, ParamType::Input);
    next.push_back(std::move(kept));
  }
  // Parameters no name claimed are destroyed here; references to the kept ones remain valid.
  items_ = std::move(next);
}

}  // namespace data
