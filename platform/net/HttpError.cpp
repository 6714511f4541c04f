/*
 * Builds the messages of the HTTP exceptions and stores their details.
 */
#include "platform/net/HttpError.h"

namespace net {

HttpError::HttpError(const std::string& message, std::string url)
    : std::runtime_error(message), url_(std::move(url)) {}

// The base gets a copy of url, not a move, because the message argument reads it too.
HttpStatusError::HttpStatusError(int status, std::string url, std::string body)
    : HttpError("HTTP " + std::to_string(status) + " from " + url, url),
      status_(status),
      body_(std::move(body)) {}

}  // namespace net
