// What goes into and comes out of one HTTP exchange.
//
//   net::HttpRequest req;
//   req.method = "POST";  req.url = url;
//   req.headers = {{"encode", "true"}, {"cnpj", cnpj}};
//   req.setForm({{"arquivo", "Documento=dfe"}});
//   net::HttpResponse res = client.send(req);
//   res.expectSuccess();                       // HttpStatusError unless 2xx
//   res.header("content-type");                // case-insensitive
#pragma once

#include "platform/net/Url.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE (any token is sent as is)
  std::string url;
  Headers headers;             // sent in this order, after the client's default headers
  std::string body;            // sent as is (a GET carries one only when it is set)
  std::string contentType;     // Content-Type of the body, when there is one
  // Names (any case) of headers whose values are credentials: masked in the log and in errors,
  // as Authorization and Cookie always are, besides the client's HttpOptions::secretHeaders.
  std::vector<std::string> secretHeaders;

  // Sets body and content type of an application/x-www-form-urlencoded form.
  void setForm(const FormFields& fields);
};

struct HttpResponse {
  int status = 0;
  std::string statusLine;      // "HTTP/1.1 200 OK"
  Headers headers;             // as received, in order
  std::string body;
  std::string url;             // the URL answered, without credentials

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  bool success() const { return status >= 200 && status < 300; }
  // Throws HttpStatusError (status, URL, body) unless the status is 2xx.
  const HttpResponse& expectSuccess() const;
};

}  // namespace net
