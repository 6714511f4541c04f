// A loopback HTTP(S) peer for tests, on cpp-httplib: routes with scripted replies, every request
// recorded. It listens on 127.0.0.1 at a free port from construction to destruction.
//
//   zvtest::LoopbackServer server;                          // or LoopbackServer(zvtest::testCertificate())
//   server.reply("POST", "/ManagerAPIWeb/nfe/envia", {200, "138|ok"});
//   server.script("GET", "/a", {{500, "x"}, {200, "y"}});  // successive replies, the last repeats
//   server.handle("POST", "/soap", [](const zvtest::Request& r) { return zvtest::Reply{200, r.body}; });
//   server.hold("GET", "/slow");                            // answers only after release()
//   client.get(server.url() + "/a");
//   server.requests()[0].header("cnpj");
// Unrouted requests get 404 and are recorded too.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

struct Request {
  std::string method;
  std::string path;
  std::string query;     // raw query string, without '?'
  std::string version;   // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // First header of that name, case-insensitive; "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers = {};
};

// Files of a certificate authority and of a server certificate for 127.0.0.1 signed by it, made
// with the openssl command in a temporary folder the first time they are asked for.
struct TestCertificate {
  std::string caFile;
  std::string certFile;
  std::string keyFile;
};
const TestCertificate& testCertificate();

class LoopbackServer {
public:
  LoopbackServer();                                     // HTTP
  explicit LoopbackServer(const TestCertificate& tls);  // HTTPS
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>"
  std::string url() const;

  void reply(const std::string& method, const std::string& path, Reply reply);
  void script(const std::string& method, const std::string& path, std::vector<Reply> replies);
  void handle(const std::string& method, const std::string& path, std::function<Reply(const Request&)> handler);
  // Requests to this route wait until release() (or destruction), then get 200 "".
  void hold(const std::string& method, const std::string& path);
  void release();

  std::vector<Request> requests() const;
  std::size_t requestCount() const;
  void clearRequests();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zvtest
