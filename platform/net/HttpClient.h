// The one HTTP client of the module, on libcurl. Synchronous; one client per thread.
//
//   net::HttpClient http(options);
//   http.setHeader("encode", "true");                       // sent with every request
//   http.setBasicAuth(user, password);                      // or setBearerToken(token)
//   http.setCookies("ManagerAPIWeb=cnpj=...&senha=...;");  // a Cookie header the caller builds
//   net::HttpResponse r = http.postForm(url, {{"arquivo", "Documento=dfe"}});
//   net::HttpResponse g = http.get(url);
//
// Transport failures throw ConnectError, TimeoutError, TlsError or HttpError (HttpError.h); any
// HTTP status is returned (call expectSuccess() to turn non-2xx into HttpStatusError). Passwords,
// tokens, cookie values, credentials in a URL's query string (token=, senha=, password=, key=) and
// the values of headers marked secret never reach a log line, an exception text or a reply's url.
#pragma once

#include "platform/net/HttpMessage.h"
#include "platform/net/HttpOptions.h"

#include <memory>
#include <string>

namespace net {

class HttpClient {
public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpOptions& options() { return options_; }
  const HttpOptions& options() const { return options_; }

  // Default headers, sent before each request's own. Setting a name again replaces its value.
  void setHeader(std::string name, std::string value);
  void clearHeaders();
  void setBasicAuth(std::string user, std::string password);
  void setBearerToken(std::string token);
  void clearAuth();
  // The Cookie header value; empty sends none.
  void setCookies(std::string cookies);

  HttpResponse send(const HttpRequest& request);
  HttpResponse get(const std::string& url);
  HttpResponse post(const std::string& url, std::string body, std::string contentType);
  HttpResponse postForm(const std::string& url, const FormFields& fields);
  HttpResponse put(const std::string& url, std::string body, std::string contentType);
  HttpResponse del(const std::string& url);

private:
  struct Handle;
  bool secretHeader(std::string_view name, const HttpRequest& request) const;

  HttpOptions options_;
  Headers headers_;
  std::string user_, password_, bearer_, cookies_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace net
