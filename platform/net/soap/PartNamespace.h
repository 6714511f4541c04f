// The namespace of a part's element (a parameter or the result) in document style, shared by the
// writer and the reader so both directions agree.
#pragma once

#include "platform/net/soap/Kind.h"
#include "platform/net/soap/Registry.h"

#include <string_view>

namespace soap {

// Flag 8 writes the part without a namespace. A byte-stream part registered with a Namespace (the
// message-stream body) is written in it: there the registered namespace has nothing below the
// element to qualify. Every other part stays in the interface namespace, as the services read
// them: an enumeration's, a contract's or an array's Namespace is that of its type, which the
// type's own registration gives.
inline std::string_view partNamespace(const InterfaceEntry& intf, const ParamEntry& part, Kind kind) {
  if (part.flags & kUnqualified) return {};
  if (kind == Kind::Bytes && !part.ns.empty()) return part.ns;
  return intf.ns;
}

}  // namespace soap
