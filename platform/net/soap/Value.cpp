#include "platform/net/soap/Value.h"

#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/XSValues.h"

namespace soap {

void setDefault(Value& v, Kind kind, const TypeInfo* type) {
  switch (kind) {
    case Kind::String: v.emplace<std::string>(); return;
    case Kind::Int:
    case Kind::Enum: v.emplace<std::int32_t>(0); return;
    case Kind::Long: v.emplace<std::int64_t>(0); return;
    case Kind::Double: v.emplace<double>(0.0); return;
    case Kind::Boolean: v.emplace<bool>(false); return;
    case Kind::DateTime: v.emplace<TXSDateTime*>(nullptr); return;
    case Kind::Decimal: v.emplace<TXSDecimal*>(nullptr); return;
    case Kind::Variant: v.emplace<Variant>(); return;
    case Kind::Bytes: v.emplace<Bytes>(); return;
    case Kind::Object: v.emplace<TRemotable*>(nullptr); return;
    case Kind::Array:
      switch (type ? type->itemKind : Kind::String) {
        case Kind::Object: v.emplace<ObjectList>(); return;
        case Kind::Int:
        case Kind::Enum: v.emplace<std::vector<std::int32_t>>(); return;
        case Kind::Long: v.emplace<std::vector<std::int64_t>>(); return;
        case Kind::Double: v.emplace<std::vector<double>>(); return;
        case Kind::Variant: v.emplace<std::vector<Variant>>(); return;
        default: v.emplace<std::vector<std::string>>(); return;
      }
  }
  v.emplace<std::monostate>();
}

Value defaultValue(Kind kind, const TypeInfo* type) {
  Value v;
  setDefault(v, kind, type);
  return v;
}

void releaseOwned(Value& value) {
  if (auto* list = std::get_if<ObjectList>(&value)) {
    for (TRemotable*& item : *list) {
      TRemotable* doomed = item;
      item = nullptr;
      delete doomed;
    }
    list->clear();
  } else if (auto* obj = std::get_if<TRemotable*>(&value)) {
    TRemotable* doomed = *obj;
    *obj = nullptr;
    delete doomed;
  } else if (auto* dt = std::get_if<TXSDateTime*>(&value)) {
    TXSDateTime* doomed = *dt;
    *dt = nullptr;
    delete doomed;
  } else if (auto* dec = std::get_if<TXSDecimal*>(&value)) {
    TXSDecimal* doomed = *dec;
    *dec = nullptr;
    delete doomed;
  }
}

}  // namespace soap
