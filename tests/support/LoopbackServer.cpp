/*
 * Runs a cpp-httplib server on its own thread and answers each request from a table keyed by
 * method and path. A constructor picks the plain or the TLS server, then binds the port and starts
 * the loop; the destructor frees held requests before it stops and joins. Requests are served on
 * server threads while the test scripts routes and reads records, so both sides share one mutex
 * over the routes, the records and the release flag. The macro must stand before httplib.h, which
 * declares SSLServer only when it is set.
 */
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace zvtest {

std::string Request::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

// Tells a header sent empty from one not sent at all, which header() answers alike.
bool Request::hasHeader(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
  return false;
}

const TestCertificate& testCertificate() {
  // The static runs the lambda once, even with several threads asking; if it throws, the next call
  // tries again.
  static const TestCertificate cert = [] {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zv-test-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string d = dir.string();
    const std::string curve = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The authority comes first because the second command signs with its key; the && stops before
    // that when the first fails.
    const std::string commands =
        "openssl req -x509 " + curve + " -keyout '" + d + "/ca.key' -out '" + d +
        "/ca.crt' -days 2 -subj '/CN=Zarvento Test CA' -addext 'basicConstraints=critical,CA:TRUE' "
        "-addext 'keyUsage=critical,keyCertSign,cRLSign' && "
        "openssl req -x509 " + curve + " -keyout '" + d + "/server.key' -out '" + d + "/server.crt' -days 2 "
        "-subj '/CN=127.0.0.1' -CA '" + d + "/ca.crt' -CAkey '" + d + "/ca.key' "
        "-addext 'subjectAltName=IP:127.0.0.1,DNS:localhost' -addext 'basicConstraints=CA:FALSE' "
        "-addext 'extendedKeyUsage=serverAuth'";
    if (std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) != 0)
      throw std::runtime_error("openssl could not make the test certificate");
    // atexit takes a function without captures, so the path is held in a static. It is built
    // before the handler is registered and is therefore destroyed only after the handler has run.
    static const fs::path made = dir;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return TestCertificate{d + "/ca.crt", d + "/server.crt", d + "/server.key"};
  }();
  return cert;
}

struct LoopbackServer::Impl {
  // A route answers in one way, tried in this order: held, handler, scripted replies.
  struct Route {
    std::vector<Reply> replies;
    std::size_t next = 0;
    std::function<Reply(const Request&)> handler;
    bool held = false;
  };

  std::unique_ptr<httplib::Server> server;
  bool tls = false;
  int port = 0;
  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable released;
  bool isReleased = false;
  std::map<std::string, Route> routes;  // "METHOD path"
  std::vector<Request> recorded;

  void serve(const httplib::Request& in, httplib::Response& out) {
    Request r;
    r.method = in.method;
    r.path = in.path;
    r.version = in.version;
    r.body = in.body;
    for (const auto& [k, v] : in.headers) r.headers.emplace_back(k, v);
    // The query is cut from the raw target, so it stays undecoded: "/a?x=1&y=2" gives "x=1&y=2".
    if (const auto q = in.target.find('?'); q != std::string::npos) r.query = in.target.substr(q + 1);

    std::function<Reply(const Request&)> handler;
    Reply reply{404, "not found"};
    bool held = false;
    {
      std::lock_guard lock(mutex);
      // Recorded before any waiting, so a test can see a held request in requests() while it is
      // still unanswered.
      recorded.push_back(r);
      auto it = routes.find(r.method + " " + r.path);
      if (it != routes.end()) {
        Route& route = it->second;
        if (route.held) {
          held = true;
        } else if (route.handler) {
          handler = route.handler;
        } else if (!route.replies.empty()) {
          // With two replies, next at 0, 1, 2 picks index 0, 1, 1. The empty check above keeps
          // size() - 1 from wrapping around.
          reply = route.replies[std::min(route.next, route.replies.size() - 1)];
          ++route.next;
        }
      }
    }
    if (held) {
      std::unique_lock lock(mutex);
      // The wait gives up the mutex while it blocks. The flag in the condition covers a release()
      // that came before the wait, as well as spurious wakeups.
      released.wait(lock, [&] { return isReleased; });
      reply = Reply{200, ""};
    } else if (handler) {
      // Runs without the mutex, so a handler may itself call requests() or script other routes
      // without deadlock.
      reply = handler(r);
    }
    out.status = reply.status;
    for (const auto& [k, v] : reply.headers) out.set_header(k, v);
    out.set_content(reply.body, reply.contentType);
  }

  void start() {
    // One catch-all per HTTP method leaves the matching of paths to serve(), so routes can change
    // while the server runs.
    auto dispatch = [this](const httplib::Request& in, httplib::Response& out) { serve(in, out); };
    for (const char* pattern : {".*"}) {
      server->Get(pattern, dispatch);
      server->Post(pattern, dispatch);
      server->Put(pattern, dispatch);
      server->Delete(pattern, dispatch);
      server->Patch(pattern, dispatch);
    }
    // Bound before the thread starts, so port() and url() are valid as soon as the constructor
    // returns.
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("loopback server could not bind");
    thread = std::thread([this] { server->listen_after_bind(); });
    // stop() only acts on a running server; a server stopped before its loop began would never end.
    while (!server->is_running()) std::this_thread::yield();
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      // Held requests must be let go first: a server thread still waiting on the condition would
      // keep the join below from ending.
      isReleased = true;
    }
    released.notify_all();
    server->stop();
    if (thread.joinable()) thread.join();
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<httplib::Server>();
  impl_->start();
}

LoopbackServer::LoopbackServer(const TestCertificate& tls) : impl_(std::make_unique<Impl>()) {
  auto server = std::make_unique<httplib::SSLServer>(tls.certFile.c_str(), tls.keyFile.c_str());
  if (!server->is_valid()) throw std::runtime_error("loopback TLS server could not load its certificate");
  impl_->server = std::move(server);
  impl_->tls = true;
  impl_->start();
}

LoopbackServer::~LoopbackServer() { impl_->stop(); }

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

void LoopbackServer::reply(const std::string& method, const std::string& path, Reply reply) {
  script(method, path, {std::move(reply)});
}

void LoopbackServer::script(const std::string& method, const std::string& path, std::vector<Reply> replies) {
  std::lock_guard lock(impl_->mutex);
  // Replacing the whole entry also sets next back to 0, so a route scripted again starts from its
  // first reply.
  impl_->routes[method + " " + path] = Impl::Route{std::move(replies), 0, {}, false};
}

void LoopbackServer::handle(const std::string& method, const std::string& path,
                            std::function<Reply(const Request&)> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[method + " " + path] = Impl::Route{{}, 0, std::move(handler), false};
}

void LoopbackServer::hold(const std::string& method, const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // The flag is shared by the held routes: release() frees them together, and this makes later
  // requests wait again.
  impl_->isReleased = false;
  impl_->routes[method + " " + path] = Impl::Route{{}, 0, {}, true};
}

void LoopbackServer::release() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->isReleased = true;
  }
  impl_->released.notify_all();
}

std::vector<Request> LoopbackServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  // The copy is made under the lock, so the caller can read it while the server keeps recording.
  return impl_->recorded;
}

std::size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded.size();
}

void LoopbackServer::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

}  // namespace zvtest
