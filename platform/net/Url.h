// Small URL helpers shared by the HTTP client and its callers.
//
//   net::redactUrl("http://user:pw@host:8080/a?b")  -> "http://host:8080/a?b"
//   net::redactUrl("http://host/a?token=x1&n=2")    -> "http://host/a?token=***&n=2"
//   net::urlEncode("Documento=dfe")                 -> "Documento%3Ddfe"
//   net::formEncode({{"arquivo", "Documento=dfe"}}) -> "arquivo=Documento%3Ddfe"
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The URL for messages and logs: without the user-information part of its authority, and with
// the values of query parameters that carry credentials (token, senha, password, key, and names
// ending in them, such as access_token or apiKey) shown as "***".
std::string redactUrl(std::string_view url);
// The values, as written in the URL, that redactUrl masks in its query string.
std::vector<std::string> secretQueryValues(std::string_view url);

// Percent-encoding of everything but the unreserved characters (RFC 3986), as form fields need.
std::string urlEncode(std::string_view text);

// An application/x-www-form-urlencoded body, fields in the order given.
std::string formEncode(const FormFields& fields);

}  // namespace net
