// Writes the request envelope of one call from the registries and the descriptors: document/literal
// wrapped when the interface has ioDocument, RPC/encoded otherwise.
//
//   std::string xml = soap::EnvelopeWriter(entry, soap::RemClassRegistry()).request(op, args);
#pragma once

#include "platform/net/soap/Registry.h"
#include "platform/net/soap/RemoteInterface.h"

#include <string>

namespace soap {

class EnvelopeWriter {
public:
  EnvelopeWriter(const InterfaceEntry& intf, const RemotableRegistry& types) : intf_(intf), types_(types) {}
  std::string request(std::size_t operation, const Args& args) const;

private:
  const InterfaceEntry& intf_;
  const RemotableRegistry& types_;
};

// A contract written alone as document/literal content, in the element name and namespace given;
// for tools and tests of the contracts' wire form.
std::string writeContract(const TRemotable& contract, const std::string& elementName, const std::string& ns,
                          const RemotableRegistry& types);

}  // namespace soap
