// Reads the reply envelope of one call through the safe parser of platform/xml: elements are
// matched by namespace and local name, never by prefix; unknown elements are skipped; a fault
// becomes soap::Fault; RPC/encoded multi-reference values (href/id) are followed.
//
//   soap::Value result = soap::EnvelopeReader(entry, soap::RemClassRegistry(), 256).reply(op, xml, args);
#pragma once

#include "platform/net/soap/Fault.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/RemoteInterface.h"

#include <optional>
#include <string_view>

namespace soap {

class EnvelopeReader {
public:
  EnvelopeReader(const InterfaceEntry& intf, const RemotableRegistry& types, int maxDepth)
      : intf_(intf), types_(types), maxDepth_(maxDepth) {}
  // The result value (objects owned by the caller); in-out and out parameters are stored in args.
  Value reply(std::size_t operation, std::string_view body, Args& args) const;

private:
  const InterfaceEntry& intf_;
  const RemotableRegistry& types_;
  int maxDepth_;
};

// The fault of a reply body, when it is a well-formed envelope holding one.
std::optional<Fault> findFault(std::string_view body, int maxDepth);

// Reads a contract of the given type from a document/literal element (for tools and tests).
// The caller owns the object returned.
TRemotable* readContract(std::string_view xml, const TypeInfo& type, const RemotableRegistry& types,
                         int maxDepth = 256);

}  // namespace soap
