// The storage of one member, parameter or result. Which alternative a slot holds follows from its
// kind (Kind.h): String -> std::string, Int and Enum -> std::int32_t, Long -> std::int64_t,
// Double -> double, Boolean -> bool, DateTime -> TXSDateTime*, Decimal -> TXSDecimal*,
// Variant -> Variant, Bytes -> Bytes, Object -> TRemotable*, Array by item kind: Object ->
// ObjectList, String -> std::vector<std::string>, Int and Enum -> std::vector<std::int32_t>,
// Long -> std::vector<std::int64_t>, Double -> std::vector<double>, Variant -> std::vector<Variant>.
//
// Raw pointers in a contract's slots are owned by the contract (see Remotable.h); in call
// arguments they stay the caller's.
#pragma once

#include "platform/net/soap/Kind.h"
#include "platform/net/soap/Variant.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace soap {

class TRemotable;
class TXSDateTime;
class TXSDecimal;
struct TypeInfo;

using Bytes = std::vector<unsigned char>;
using ObjectList = std::vector<TRemotable*>;

using Value = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double, bool, TXSDateTime*,
                           TXSDecimal*, Variant, Bytes, TRemotable*, ObjectList, std::vector<std::string>,
                           std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>,
                           std::vector<Variant>>;

// The empty value of a kind: "", 0, false, null object, empty array. type is needed for arrays.
Value defaultValue(Kind kind, const TypeInfo* type);
// Makes v the empty value of a kind in place.
void setDefault(Value& v, Kind kind, const TypeInfo* type);

// Frees what an owned value holds (objects, value objects, array items of contracts) and empties it.
void releaseOwned(Value& value);

}  // namespace soap
