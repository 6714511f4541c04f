#include "platform/net/soap/Value.h"

#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/XSValues.h"

namespace soap {

Value defaultValue(Kind kind, const TypeInfo* type) {
  switch (kind) {
    case Kind::String: return std::string();
    case Kind::Int:
    case Kind::Enum: return std::int32_t{0};
    case Kind::Long: return std::int64_t{0};
    case Kind::Double: return 0.0;
    case Kind::Boolean: return false;
    case Kind::DateTime: return static_cast<TXSDateTime*>(nullptr);
    case Kind::Decimal: return static_cast<TXSDecimal*>(nullptr);
    case Kind::Variant: return Value(std::in_place_type<Variant>);
    case Kind::Bytes: return Bytes();
    case Kind::Object: return static_cast<TRemotable*>(nullptr);
    case Kind::Array:
      switch (type ? type->itemKind : Kind::String) {
        case Kind::Object: return ObjectList();
        case Kind::Int:
        case Kind::Enum: return std::vector<std::int32_t>();
        case Kind::Long: return std::vector<std::int64_t>();
        case Kind::Double: return std::vector<double>();
        case Kind::Variant: return std::vector<Variant>();
        default: return std::vector<std::string>();
      }
  }
  return std::monostate();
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
