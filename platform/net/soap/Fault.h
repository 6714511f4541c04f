// Failures of a SOAP call besides the transport's (net::ConnectError, net::TimeoutError,
// net::TlsError, net::HttpStatusError for an HTTP error without a fault):
//
//   try { proxy->execute(req); }
//   catch (const soap::Fault& f) { f.code(); f.text(); }   // the peer's SOAP fault
//   catch (const soap::ReplyError& e) { ... }               // reply not well formed or not readable
#pragma once

#include <stdexcept>
#include <string>

namespace soap {

// Any failure of the run time that is not a transport error (bad values, unregistered types).
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A reply that cannot be read: not XML, refused by the safe parser, not an envelope, or an element
// whose text does not fit its member (the message names the element).
class ReplyError : public Error {
public:
  using Error::Error;
};

// A SOAP fault sent by the peer.
class Fault : public Error {
public:
  Fault(std::string code, std::string text, std::string actor = {}, std::string detail = {});
  const std::string& code() const { return code_; }      // faultcode as written, e.g. "s:Client"
  const std::string& text() const { return text_; }      // faultstring
  const std::string& actor() const { return actor_; }
  const std::string& detail() const { return detail_; }  // the detail element's text

private:
  std::string code_, text_, actor_, detail_;
};

}  // namespace soap
