// Failures of an HTTP exchange. Every message carries the URL with its credentials stripped, and
// never a password, token or cookie value.
//
//   try { client.get(url); }
//   catch (const net::TimeoutError& e) { ... e.url() ... }
//   catch (const net::HttpError& e) { ... }      // any of them
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace net {

class HttpError : public std::runtime_error {
public:
  HttpError(const std::string& message, std::string url);
  // The URL of the request, without user name or password.
  const std::string& url() const { return url_; }

private:
  std::string url_;
};

// The peer could not be reached: refused, unknown host, no route, or the system's own connect
// time-out. refused() is true only when the peer's host answered that nothing listens there.
class ConnectError : public HttpError {
public:
  ConnectError(const std::string& message, std::string url, bool refused = false)
      : HttpError(message, std::move(url)), refused_(refused) {}
  bool refused() const { return refused_; }

private:
  bool refused_;
};

// A connect or total time limit ran out.
class TimeoutError : public HttpError {
public:
  using HttpError::HttpError;
};

// The TLS handshake failed or the peer's certificate was not trusted.
class TlsError : public HttpError {
public:
  using HttpError::HttpError;
};

// The peer answered with an HTTP status the caller does not accept (see HttpResponse::expectSuccess).
class HttpStatusError : public HttpError {
public:
  HttpStatusError(int status, std::string url, std::string body);
  int status() const { return status_; }
  // The reply body as received; kept out of what() because peers echo requests in error pages.
  const std::string& body() const { return body_; }

private:
  int status_;
  std::string body_;
};

}  // namespace net
