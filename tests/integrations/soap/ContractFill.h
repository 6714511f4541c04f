// Fills any generated contract through its descriptor: every member set, objects nested to a depth,
// two items in each array. The generic tests run over every contract with it.
#pragma once

#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/XSValues.h"

#include <string>

namespace soaptest {

inline long liveObjects() {
  return soap::TRemotable::liveInstances() + soap::TXSDateTime::liveInstances() +
         soap::TXSDecimal::liveInstances();
}

inline soap::Value sample(const soap::MemberInfo& m, int depth);

inline soap::TRemotable* filled(const soap::TypeInfo& type, int depth) {
  soap::TRemotable* obj = type.create();
  for (std::size_t i = 0; i < type.members.size(); ++i) {
    soap::Value v = sample(type.members[i], depth);
    if (v.index() != 0) obj->store(i, std::move(v));
  }
  return obj;
}

// A value of the member's kind; monostate where the depth is spent (the member stays unset).
inline soap::Value sample(const soap::MemberInfo& m, int depth) {
  using soap::Kind;
  switch (m.kind) {
    case Kind::String: return std::string(m.name) + " \xc3\xa7<&>";
    case Kind::Int: return std::int32_t{-7};
    case Kind::Long: return std::int64_t{5000000000};
    case Kind::Double: return 2.5;
    case Kind::Boolean: return false;
    case Kind::DateTime: return new soap::TXSDateTime("2024-02-29T23:59:59.123-03:00");
    case Kind::Decimal: return new soap::TXSDecimal("12345678901234567890.123456");
    case Kind::Variant: return soap::Variant(std::string("v"));
    case Kind::Bytes: return soap::Bytes{0x00, 0xFF};
    case Kind::Enum: return static_cast<std::int32_t>(m.type->values.size() - 1);
    case Kind::Object:
      if (depth <= 0) return {};
      return filled(*m.type, depth - 1);
    case Kind::Array: {
      const soap::TypeInfo& a = *m.type;
      switch (a.itemKind) {
        case Kind::Object: {
          if (depth <= 0) return soap::ObjectList{};
          return soap::ObjectList{filled(*a.itemType, depth - 1), filled(*a.itemType, depth - 1)};
        }
        case Kind::String: return std::vector<std::string>{"a", ""};
        case Kind::Int:
        case Kind::Enum: return std::vector<std::int32_t>{0, 3};
        case Kind::Long: return std::vector<std::int64_t>{1, 5000000000};
        default: return {};
      }
    }
  }
  return {};
}

}  // namespace soaptest
