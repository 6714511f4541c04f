// Small URL helpers shared by the HTTP client and its callers.
//
//   net::redactUrl("http://user:pw@host:8080/a?b")  -> "http://host:8080/a?b"
//   net::urlEncode("Documento=dfe")                 -> "Documento%3Ddfe"
//   net::formEncode({{"arquivo", "Documento=dfe"}}) -> "arquivo=Documento%3Ddfe"
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The URL without the user-information part of its authority, for messages and logs.
std::string redactUrl(std::string_view url);

// Percent-encoding of everything but the unreserved characters (RFC 3986), as form fields need.
std::string urlEncode(std::string_view text);

// An application/x-www-form-urlencoded body, fields in the order given.
std::string formEncode(const FormFields& fields);

}  // namespace net
