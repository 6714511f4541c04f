// Settings of an HTTP client that hold for every request it sends.
//
//   net::HttpOptions o;
//   o.httpVersion = net::HttpVersion::Http10;   // peers that speak only 1.0
//   o.connectTimeoutMs = 5000; o.timeoutMs = 30000;
//   o.caFile = "/etc/zarvento/ca.pem";          // trust this CA besides the system's store
//   o.log = [](std::string_view line) { ... };  // request lines; secrets already masked
//   o.secretHeaders = {"X-Api-Key"};            // masked like Authorization
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class HttpVersion { Http10, Http11 };

struct HttpOptions {
  HttpVersion httpVersion = HttpVersion::Http11;
  long connectTimeoutMs = 10000;   // 0 = libcurl's default
  long timeoutMs = 60000;          // whole exchange; 0 = no limit
  bool followRedirects = false;    // a 3xx reply is returned to the caller unless this is set
  long maxRedirects = 5;
  // TLS: verification is always on; caFile names a PEM bundle to trust instead of the system's store.
  std::string caFile;
  std::string userAgent = "Zarvento";
  // Headers (names in any case) whose values are credentials, masked in the log and in errors
  // like Authorization and Cookie, for every request of the client (e.g. "X-Api-Key").
  std::vector<std::string> secretHeaders;
  // Receives one line per exchange (method, URL, status, sizes) and per header sent, with
  // credentials, cookies and authorization values masked.
  std::function<void(std::string_view)> log;
};

}  // namespace net
