// Reads the reply envelope of one call through the safe parser of platform/xml: elements are
// matched by namespace and local name, never by prefix; unknown elements are skipped and logged,
// but a document-style reply that holds none of the operation's results is a ReplyError naming
// the operation; a fault becomes soap::Fault; RPC/encoded multi-reference values (href/id) are
// followed, within a bound on what they copy; a nil member without a null value of its own
// (number, boolean, enumeration, text) reads as not present.
//
//   soap::Value result = soap::EnvelopeReader(entry, soap::RemClassRegistry(), 256).reply(op, xml, args);
#pragma once

#include "platform/net/soap/Fault.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/RemoteInterface.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace soap {

// What a reply may cost and where the reader tells what it passed over.
struct ReadOptions {
  // Content read through href references, at most this many times the reply's own size.
  std::size_t maxReferenceCopies = 16;
  // Receives one line per element that the reader skips (not a member, another namespace).
  std::function<void(std::string_view)> log;
};

class EnvelopeReader {
public:
  EnvelopeReader(const InterfaceEntry& intf, const RemotableRegistry& types, int maxDepth,
                 ReadOptions options = {})
      : intf_(intf), types_(types), maxDepth_(maxDepth), options_(std::move(options)) {}
  // The result value (objects owned by the caller); in-out and out parameters are stored in args.
  Value reply(std::size_t operation, std::string_view body, Args& args) const;

private:
  const InterfaceEntry& intf_;
  const RemotableRegistry& types_;
  int maxDepth_;
  ReadOptions options_;
};

// The fault of a reply body, when it is a well-formed envelope holding one.
std::optional<Fault> findFault(std::string_view body, int maxDepth);

// Reads a contract of the given type from a document/literal element (for tools and tests).
// The caller owns the object returned.
TRemotable* readContract(std::string_view xml, const TypeInfo& type, const RemotableRegistry& types,
                         int maxDepth = 256);

}  // namespace soap
