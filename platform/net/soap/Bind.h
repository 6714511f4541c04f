// Binds a registered interface to an endpoint: the object returned implements every operation of
// I by the generic call.
//
//   std::unique_ptr<WSTransacional> ws = soap::bind<WSTransacional>("https://host/ws", options);
//   auto reply = ws->execute(request);
//
// I must derive from soap::IInvokable and name its descriptor (static soapInterface()), whose
// makeProxy makes the proxy class; the interface must be registered (soap::Error otherwise).
#pragma once

#include "platform/net/soap/Fault.h"
#include "platform/net/soap/Invokable.h"
#include "platform/net/soap/RemoteInterface.h"

#include <memory>
#include <string>

namespace soap {

template <class I>
std::unique_ptr<I> bind(std::string url, BindOptions options = {}) {
  const InterfaceInfo& info = I::soapInterface();
  auto remote = std::make_shared<RemoteInterface>(info, std::move(url), std::move(options));
  if (!info.makeProxy) throw Error(std::string("interface ") + info.name + " has no proxy");
  return std::unique_ptr<I>(static_cast<I*>(info.makeProxy(std::move(remote))));
}

}  // namespace soap
