/*
 * Carries out one remote operation: writes the arguments into an envelope, posts it over HTTP and
 * turns the reply into a value. The operation's index selects both its descriptor and its
 * registered details. The registry entry is looked up anew at each step, and the interface must
 * already be registered when the object is constructed.
 */
#include "platform/net/soap/RemoteInterface.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/soap/Charset.h"
#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"
#include "platform/net/soap/Fault.h"

namespace soap {
namespace {

const InterfaceEntry& registered(const InterfaceInfo& intf) {
  const InterfaceEntry* e = InvRegistry().find(intf);
  if (!e) throw Error(std::string("interface ") + intf.name + " is not registered");
  return *e;
}

}  // namespace

RemoteInterface::RemoteInterface(const InterfaceInfo& intf, std::string url, BindOptions options)
    : intf_(&intf), url_(std::move(url)), options_(std::move(options)) {
  // Called for its exception alone: an unregistered interface fails here, before an HTTP client is
  // created.
  registered(intf);
  http_ = std::make_unique<net::HttpClient>(options_.http);
  if (!options_.user.empty()) http_->setBasicAuth(options_.user, options_.password);
}

RemoteInterface::~RemoteInterface() = default;

std::string RemoteInterface::writeRequest(std::size_t operation, const Args& args) const {
  EnvelopeWriter writer(registered(*intf_), RemClassRegistry());
  return writer.request(operation, args);
}

std::string RemoteInterface::soapAction(std::size_t operation) const {
  const InterfaceEntry& e = registered(*intf_);
  if (operation >= intf_->operations.size()) throw Error("operation index out of range");
  const OperationInfo& op = intf_->operations[operation];
  const std::string& external = e.methods.at(operation).externalName;
  // A registered external name replaces the descriptor's name in the action; an empty one means
  // there is none.
  return e.soapAction(external.empty() ? op.name : external);
}

Value RemoteInterface::readReply(std::size_t operation, std::string_view body, Args& args) const {
  ReadOptions read;
  read.maxReferenceCopies = options_.maxReferenceCopies;
  read.log = options_.http.log;
  return EnvelopeReader(registered(*intf_), RemClassRegistry(), options_.maxDepth, std::move(read))
      .reply(operation, body, args);
}

Value RemoteInterface::invoke(std::size_t operation, Args& args) {
  // Checked before any part of the request is built, so a bad index sends nothing.
  if (operation >= intf_->operations.size()) throw Error("operation index out of range");
  net::HttpRequest request;
  request.method = "POST";
  request.url = url_;
  request.contentType = "text/xml; charset=" + envelopeCharset(registered(*intf_));
  request.body = writeRequest(operation, args);
  // A copy, so the SOAPAction added next does not pile up in options_ from call to call.
  request.headers = options_.headers;
  request.headers.emplace_back("SOAPAction", "\"" + soapAction(operation) + "\"");
  // Assigned again before each send, so the call uses what options_ holds now.
  http_->options() = options_.http;
  const net::HttpResponse response = http_->send(request);
  if (!response.success()) {
    // A fault found in the body of a failed response is thrown in preference to the bare status,
    // since it carries the service's own account of the error.
    if (auto fault = findFault(response.body, options_.maxDepth)) throw *fault;
    throw net::HttpStatusError(response.status, response.url, response.body);
  }
  return readReply(operation, response.body, args);
}

// Resolves the name to its index and leaves the rest to the overload above.
Value RemoteInterface::invoke(std::string_view operation, Args& args) {
  const OperationInfo* op = findOperation(*intf_, operation);
  if (!op) throw Error(std::string(intf_->name) + " has no operation " + std::string(operation));
  return invoke(static_cast<std::size_t>(op - intf_->operations.data()), args);
}

}  // namespace soap
