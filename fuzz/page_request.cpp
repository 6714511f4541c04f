// A request to the page of the browser agent, as raw bytes on its loopback port: the path, the
// query, the headers, the body. A small form waits for the person's action on its own thread, as the
// host's job does. "@T@" in the input stands for the session's token and "@P@" for the port, so that
// the fuzzer reaches the routes behind the checks too.
// The server answers every request or closes the connection, within the time the target waits; a
// request without the session's token, or with a foreign Origin, or with a Host that is not this
// server, changes nothing on the form.
#include "fuzz/FuzzInput.h"
#include "platform/ui/Application.h"
#include "platform/web/BrowserAgent.h"
#include "tests/platform/ui/TestForm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace {

struct World {
  World() {
    web::BrowserSettings settings;
    settings.closeGrace = std::chrono::hours(24);
    settings.silence = std::chrono::hours(24);
    agent = std::make_unique<web::BrowserAgent>(settings);
    form = ui::createForm<uitest::TestForm>(&ui::application());
    job = std::thread([this] {
      while (!stop) {
        form->ShowModal();
        ++closed;
      }
    });
  }
  // Left running to the end of the process: the job waits on the page for ever.
  std::unique_ptr<web::BrowserAgent> agent;
  uitest::TestForm* form = nullptr;
  std::thread job;
  std::atomic<bool> stop{false};
  std::atomic<int> closed{0};
};

World& world() {
  static World* w = new World;
  return *w;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

std::string lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return s;
}

// The value of each header line named `name` (any case), in order.
std::vector<std::string> headers(const std::string& request, const std::string& name) {
  std::vector<std::string> out;
  const std::string head = request.substr(0, request.find("\r\n\r\n"));
  std::size_t from = head.find("\r\n");
  while (from != std::string::npos) {
    from += 2;
    const std::size_t end = head.find("\r\n", from);
    const std::string line = head.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const auto colon = line.find(':');
    if (colon != std::string::npos && lower(line.substr(0, colon)) == name) {
      std::string v = line.substr(colon + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
      out.push_back(v);
    }
    from = end;
  }
  return out;
}

std::string exchange(int port, const std::string& request) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return {};
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    (void)::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(s, SHUT_WR);
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      reply.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(s);
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  const std::string token = w.agent->token();
  const std::string port = std::to_string(w.agent->port());
  std::string request(reinterpret_cast<const char*>(data), size);
  replaceAll(request, "@T@", token);
  replaceAll(request, "@P@", port);
  const bool hasToken = request.find(token) != std::string::npos;
  // The long poll for a later view waits for it by design: not a request the target can time.
  if (hasToken && request.find("estado") != std::string::npos) return 0;

  bool foreign = !hasToken;
  const auto hosts = headers(request, "host");
  // As a header is read: its first line.
  if (hosts.empty() || (hosts[0] != "127.0.0.1:" + port && hosts[0] != "localhost:" + port)) foreign = true;
  const auto origins = headers(request, "origin");
  if (!origins.empty() && origins[0] != "http://127.0.0.1:" + port && origins[0] != "http://localhost:" + port)
    foreign = true;

  const std::string before = w.form->nome->Text() + '\x1f' + w.form->cidade->Text() + '\x1f' + w.form->obs->Text();
  const int closedBefore = w.closed;
  (void)exchange(w.agent->port(), request);
  if (foreign) {
    const std::string after = w.form->nome->Text() + '\x1f' + w.form->cidade->Text() + '\x1f' + w.form->obs->Text();
    zvfuzz::expect(after == before && w.closed == closedBefore, "a refused request changes nothing", request);
  }
  return 0;
}
