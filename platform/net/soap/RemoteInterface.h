// The generic call: binds a registered interface to an endpoint, writes a call's envelope from
// the registries and descriptors, posts it and reads the reply.
//
//   soap::BindOptions o;  o.http.timeoutMs = 30000;  o.headers = {{"x-key", key}};
//   o.http.secretHeaders = {"x-key"};                      // its value never logged
//   auto remote = std::make_shared<soap::RemoteInterface>(ConsultaCep_info, url, o);
//   soap::Args args{soap::arg(hash), soap::arg(cep), soap::arg(info)};
//   soap::Value r = remote->invoke("ConsultaCep", args);   // or by operation index
//   auto list = soap::takeArray<CepStruct>(r);             // the caller owns the result
//
// args holds one Value per parameter of the operation, in order; in-out and out parameters get
// the reply's values back in place (out parameters may be passed as defaults). Objects passed in
// stay the caller's. Errors: net::* transport errors, soap::Fault, soap::ReplyError, soap::Error.
#pragma once

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/Value.h"

#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class HttpClient;
}

namespace soap {

using Args = std::vector<Value>;

struct BindOptions {
  net::HttpOptions http;        // timeouts, CA file, HTTP version, log
  net::Headers headers;         // sent with every call
  std::string user, password;   // basic authentication when user is not empty
  int maxDepth = 256;           // deepest reply nesting accepted
  // RPC/encoded replies: content read through href references, at most this many times the
  // reply's size (each reference reads its target again).
  std::size_t maxReferenceCopies = 16;
};

class RemoteInterface {
public:
  // Throws soap::Error when the interface was not registered.
  RemoteInterface(const InterfaceInfo& intf, std::string url, BindOptions options = {});
  ~RemoteInterface();

  const InterfaceInfo& interfaceInfo() const { return *intf_; }
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  BindOptions& options() { return options_; }

  Value invoke(std::size_t operation, Args& args);
  Value invoke(std::string_view operation, Args& args);

  // The two halves of invoke, for tools and tests.
  std::string writeRequest(std::size_t operation, const Args& args) const;
  std::string soapAction(std::size_t operation) const;
  Value readReply(std::size_t operation, std::string_view body, Args& args) const;

private:
  const InterfaceInfo* intf_;
  std::string url_;
  BindOptions options_;
  std::unique_ptr<net::HttpClient> http_;
};

// Call arguments from typed values. Objects and arrays of contracts are passed without ownership.
inline Value arg(std::string v) { return Value(std::move(v)); }
inline Value arg(const char* v) { return Value(std::string(v)); }
inline Value arg(std::int32_t v) { return Value(v); }
inline Value arg(std::int64_t v) { return Value(v); }
inline Value arg(double v) { return Value(v); }
inline Value arg(bool v) { return Value(v); }
inline Value arg(const Variant& v) { return Value(std::in_place_type<Variant>, v); }
inline Value arg(Bytes v) { return Value(std::move(v)); }
inline Value arg(TXSDateTime* v) { return Value(v); }
inline Value arg(TXSDecimal* v) { return Value(v); }
inline Value arg(TRemotable* v) { return Value(v); }
template <class T>
Value arg(const Array<T>& v) {
  return Value(ObjectList(v.begin(), v.end()));
}
inline Value arg(std::vector<std::string> v) { return Value(std::move(v)); }
inline Value arg(std::vector<std::int32_t> v) { return Value(std::move(v)); }
inline Value arg(std::vector<std::int64_t> v) { return Value(std::move(v)); }
inline Value arg(std::vector<Variant> v) { return Value(std::move(v)); }
// An enumeration argument: its ordinal.
template <class E>
  requires std::is_enum_v<E>
Value arg(E v) {
  return Value(static_cast<std::int32_t>(v));
}

// A scalar result or out-parameter value.
template <class T>
T as(Value& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<T>(std::get<std::int32_t>(v));
  else
    return std::move(std::get<T>(v));
}

}  // namespace soap
