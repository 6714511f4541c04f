// The namespace of a part's element (a parameter or the result) in document style, shared by the
// writer and the reader so both directions agree.
#pragma once

#include "platform/net/soap/Kind.h"
#include "platform/net/soap/Registry.h"

#include <string_view>

namespace soap {

// Flag 8 writes the part without a namespace. A part registered with a Namespace is written in it
// when its content is simple (a byte stream, an enumeration): there the registered namespace has
// nothing below the element to qualify. A contract's or an array's Namespace is that of its
// members or items, which the type's own registration gives, and the part stays in the interface
// namespace like every other part.
inline std::string_view partNamespace(const InterfaceEntry& intf, const ParamEntry& part, Kind kind) {
  if (part.flags & kUnqualified) return {};
  const bool simpleContent = kind == Kind::Bytes || kind == Kind::Enum;
  if (simpleContent && !part.ns.empty()) return part.ns;
  return intf.ns;
}

}  // namespace soap
