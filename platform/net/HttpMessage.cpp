/*
 * Fills in form requests and lets callers query a reply's headers and status.
 */
#include "platform/net/HttpMessage.h"

#include "platform/net/HttpError.h"

#include <strings.h>

namespace net {

void HttpRequest::setForm(const FormFields& fields) {
  body = formEncode(fields);
  contentType = "application/x-www-form-urlencoded";
}

// A missing header gives nullopt, while one sent without a value gives an empty string.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  return std::nullopt;
}

// Returns the response itself so that calls can be chained; 204 passes, 302 throws.
const HttpResponse& HttpResponse::expectSuccess() const {
  if (!success()) throw HttpStatusError(status, url, body);
  return *this;
}

}  // namespace net
