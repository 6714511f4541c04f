/*
 * Builds the empty value for a kind and frees the objects a value owns. defaultValue picks the
 * variant alternative that the kind calls for, setDefault stores it into an existing slot, and
 * releaseOwned deletes what a slot points to.
 */
#include "platform/net/soap/Value.h"

#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/XSValues.h"

namespace soap {

// Each empty value is made where it is returned: a contract's members are built from these with
// nothing to clear or move first.
Value defaultValue(Kind kind, const TypeInfo* type) {
  switch (kind) {
    case Kind::String: return Value(std::in_place_type<std::string>);
    case Kind::Int:
    // Enumerations share the std::int32_t slot because they travel as ordinals; as() reads them
    // back with that type.
    case Kind::Enum: return Value(std::in_place_type<std::int32_t>, 0);
    case Kind::Long: return Value(std::in_place_type<std::int64_t>, 0);
    case Kind::Double: return Value(std::in_place_type<double>, 0.0);
    case Kind::Boolean: return Value(std::in_place_type<bool>, false);
    case Kind::DateTime: return Value(std::in_place_type<TXSDateTime*>, nullptr);
    case Kind::Decimal: return Value(std::in_place_type<TXSDecimal*>, nullptr);
    case Kind::Variant: return Value(std::in_place_type<Variant>);
    case Kind::Bytes: return Value(std::in_place_type<Bytes>);
    case Kind::Object: return Value(std::in_place_type<TRemotable*>, nullptr);
    case Kind::Array:
      // Without a type, or with an item kind not listed here, the array is one of strings.
      switch (type ? type->itemKind : Kind::String) {
        case Kind::Object: return Value(std::in_place_type<ObjectList>);
        case Kind::Int:
        case Kind::Enum: return Value(std::in_place_type<std::vector<std::int32_t>>);
        case Kind::Long: return Value(std::in_place_type<std::vector<std::int64_t>>);
        case Kind::Double: return Value(std::in_place_type<std::vector<double>>);
        case Kind::Variant: return Value(std::in_place_type<std::vector<Variant>>);
        default: return Value(std::in_place_type<std::vector<std::string>>);
      }
  }
  return Value();
}

// The assignment deletes no object that v pointed to, so an owning slot must go through
// releaseOwned first.
void setDefault(Value& v, Kind kind, const TypeInfo* type) { v = defaultValue(kind, type); }

// Strings, numbers and the other non-pointer alternatives are left as they are. An object must
// stand in only one owned slot, since each slot deletes its pointer.
void releaseOwned(Value& value) {
  if (auto* list = std::get_if<ObjectList>(&value)) {
    for (TRemotable*& item : *list) {
      // The slot is nulled before the delete, so a destructor that leads back here finds null
      // instead of freeing twice.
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
