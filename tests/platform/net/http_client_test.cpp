#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace {

using zvtest::LoopbackServer;
using zvtest::Reply;

TEST(NetHttp, DocumentServerPostSendsPathFormHeadersAndKeepsThePasswordOut) {
  LoopbackServer server;
  server.reply("POST", "/ManagerAPIWeb/nfe/envia", Reply{200, "138|Sincronizado"});
  const std::string password = "s3nh@Secreta";
  std::vector<std::string> log;

  net::HttpOptions options;
  options.httpVersion = net::HttpVersion::Http10;
  options.log = [&](std::string_view line) { log.emplace_back(line); };
  net::HttpClient http(options);
  http.setHeader("encode", "true");
  http.setHeader("cnpj", "12345678000199");
  http.setHeader("grupo", "G1");
  http.setBasicAuth("edoc", password);
  http.setCookies("ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=edoc&senha=" + password + ";");

  const net::HttpResponse r =
      http.postForm(server.url() + "/ManagerAPIWeb/nfe/envia", {{"arquivo", "Documento=dfe"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "138|Sincronizado");

  ASSERT_EQ(server.requestCount(), 1u);
  const zvtest::Request req = server.requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/ManagerAPIWeb/nfe/envia");
  EXPECT_EQ(req.version, "HTTP/1.0");
  EXPECT_EQ(req.body, "arquivo=Documento%3Ddfe");
  EXPECT_EQ(req.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.header("encode"), "true");
  EXPECT_EQ(req.header("cnpj"), "12345678000199");
  EXPECT_EQ(req.header("grupo"), "G1");
  EXPECT_EQ(req.header("Authorization"), "Basic ZWRvYzpzM25oQFNlY3JldGE=");  // edoc:s3nh@Secreta
  EXPECT_EQ(req.header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=edoc&senha=" + password + ";");

  ASSERT_FALSE(log.empty());
  for (const std::string& line : log) EXPECT_EQ(line.find(password), std::string::npos) << line;

  // The same client against a closed port: the failure text names the URL, never the password.
  std::string closedUrl;
  {
    LoopbackServer gone;
    closedUrl = "http://edoc:" + net::urlEncode(password) + "@127.0.0.1:" + std::to_string(gone.port()) + "/ManagerAPIWeb/nfe/envia";
  }
  try {
    http.postForm(closedUrl, {{"arquivo", "Documento=dfe"}});
    FAIL() << "no error";
  } catch (const net::ConnectError& e) {
    EXPECT_EQ(std::string(e.what()).find(password), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find(net::urlEncode(password)), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("edoc"), std::string::npos) << e.what();
    EXPECT_EQ(e.url().find(password), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("/ManagerAPIWeb/nfe/envia"), std::string::npos);
  }
  for (const std::string& line : log) EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST(NetHttp, QueryTokensAndSecretHeadersStayOutOfLogsErrorsAndUrls) {
  LoopbackServer server;
  server.reply("GET", "/api", Reply{200, "{}"});
  server.reply("GET", "/missing", Reply{404, "nada"});
  int closedPort;
  {
    LoopbackServer gone;
    closedPort = gone.port();
  }
  struct Case {
    const char* label;
    std::string query;    // with the secret abc123
    std::string visible;  // what the masked URL keeps
  };
  const Case cases[] = {
      {"token", "?token=abc123&cnpj=1", "?token=***&cnpj=1"},
      {"senha last", "?cnpj=1&senha=abc123", "?cnpj=1&senha=***"},
      {"password in capitals", "?PASSWORD=abc123", "?PASSWORD=***"},
      {"key before a fragment", "?key=abc123#top", "?key=***#top"},
      {"access_token and apiKey", "?access_token=abc123&apiKey=abc123&x=", "?access_token=***&apiKey=***&x="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> log;
    net::HttpOptions options;
    options.log = [&](std::string_view line) { log.emplace_back(line); };
    options.secretHeaders = {"token-sh"};
    net::HttpClient http(options);
    http.setHeader("Token-SH", "sh-999");
    net::HttpRequest request;
    request.url = server.url() + "/api" + c.query;
    request.headers = {{"X-Api-Key", "k3y"}, {"cnpj", "12345678000199"}};
    request.secretHeaders = {"x-api-key"};
    std::vector<std::string> texts;

    const net::HttpResponse r = http.send(request);
    EXPECT_EQ(r.url, server.url() + "/api" + c.visible);
    texts.push_back(r.url);
    const zvtest::Request received = server.requests().back();
    EXPECT_EQ(received.header("X-Api-Key"), "k3y") << "the peer still gets every value";
    EXPECT_EQ(received.header("Token-SH"), "sh-999");

    for (const std::string& base : {server.url() + "/missing", "http://127.0.0.1:" + std::to_string(closedPort) + "/x"}) {
      request.url = base + c.query;
      try {
        http.send(request).expectSuccess();
        ADD_FAILURE() << "no error from " << base;
      } catch (const net::HttpError& e) {
        EXPECT_EQ(e.url(), base + c.visible);
        texts.push_back(e.what());
        texts.push_back(e.url());
      }
    }
    ASSERT_GE(log.size(), 6u);
    EXPECT_NE(std::find(log.begin(), log.end(), "  X-Api-Key: ***"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "  Token-SH: ***"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "  cnpj: 12345678000199"), log.end()) << "others stay readable";
    texts.insert(texts.end(), log.begin(), log.end());
    for (const std::string& text : texts)
      for (const char* secret : {"abc123", "k3y", "sh-999"}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

TEST(NetHttp, MethodsBodiesAndReplyHeaders) {
  LoopbackServer server;
  server.handle("PUT", "/r", [](const zvtest::Request& r) {
    return Reply{201, "put:" + r.body, "application/json", {{"X-Id", "7"}}};
  });
  server.reply("DELETE", "/r", Reply{204, ""});
  server.reply("GET", "/r", Reply{200, "abc"});
  server.handle("POST", "/raw", [](const zvtest::Request& r) { return Reply{200, r.header("Content-Type") + "|" + r.body}; });
  // Some peers look records up with a GET that carries an empty JSON object. The loopback server
  // never reads a GET's body, so the request shows it by its headers.
  server.handle("GET", "/q", [](const zvtest::Request& r) {
    return Reply{200, r.header("Content-Type") + "|" + r.header("Content-Length")};
  });

  net::HttpClient http;
  struct Case {
    std::function<net::HttpResponse()> call;
    int status;
    std::string body;
    std::string method;
  };
  const Case cases[] = {
      {[&] { return http.put(server.url() + "/r", "{\"a\":1}", "application/json"); }, 201, "put:{\"a\":1}", "PUT"},
      {[&] { return http.del(server.url() + "/r"); }, 204, "", "DELETE"},
      {[&] { return http.get(server.url() + "/r"); }, 200, "abc", "GET"},
      {[&] { return http.post(server.url() + "/raw", "<x/>", "text/xml"); }, 200, "text/xml|<x/>", "POST"},
      {[&] { return http.send({"GET", server.url() + "/q", {}, "{}", "application/json", {}}); }, 200,
       "application/json|2", "GET"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const net::HttpResponse r = cases[i].call();
    EXPECT_EQ(r.status, cases[i].status) << i;
    EXPECT_EQ(r.body, cases[i].body) << i;
    EXPECT_EQ(server.requests()[i].method, cases[i].method) << i;
  }
  const net::HttpResponse put = http.put(server.url() + "/r", "", "text/plain");
  EXPECT_EQ(put.header("x-id").value_or(""), "7");
  EXPECT_EQ(server.requests()[0].version, "HTTP/1.1");
}

TEST(NetHttp, BearerTokenIsSentAndMaskedInTheLog) {
  LoopbackServer server;
  server.reply("GET", "/api", Reply{200, "{}"});
  std::vector<std::string> log;
  net::HttpOptions options;
  options.log = [&](std::string_view line) { log.emplace_back(line); };
  net::HttpClient http(options);
  http.setBearerToken("tok-123456");
  http.get(server.url() + "/api");
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-123456");
  for (const std::string& line : log) EXPECT_EQ(line.find("tok-123456"), std::string::npos) << line;
}

TEST(NetHttp, RedirectsAreFollowedOnlyWhenAsked) {
  LoopbackServer server;
  server.reply("GET", "/old", Reply{302, "", "text/plain", {{"Location", "/new"}}});
  server.reply("GET", "/new", Reply{200, "here"});
  net::HttpClient plain;
  const net::HttpResponse r = plain.get(server.url() + "/old");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("Location").value_or(""), "/new");
  EXPECT_THROW(r.expectSuccess(), net::HttpStatusError);

  net::HttpOptions follow;
  follow.followRedirects = true;
  net::HttpClient following(follow);
  const net::HttpResponse f = following.get(server.url() + "/old");
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.body, "here");
}

TEST(NetHttp, TransportFailuresRaiseDistinctErrors) {
  LoopbackServer server;
  server.hold("GET", "/slow");
  server.reply("GET", "/missing", Reply{404, "<html><body>Not Found</body></html>", "text/html"});
  int closedPort;
  {
    LoopbackServer gone;
    closedPort = gone.port();
  }
  net::HttpOptions quick;
  quick.timeoutMs = 150;
  net::HttpClient http(quick);

  auto errorOf = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const net::ConnectError&) {
      return "connect";
    } catch (const net::TimeoutError&) {
      return "timeout";
    } catch (const net::HttpStatusError& e) {
      return "status " + std::to_string(e.status());
    } catch (const net::HttpError&) {
      return "other";
    }
    return "none";
  };
  EXPECT_EQ(errorOf([&] { http.get("http://127.0.0.1:" + std::to_string(closedPort) + "/"); }), "connect");
  EXPECT_EQ(errorOf([&] { http.get(server.url() + "/slow"); }), "timeout");
  // Only the held request needs the short timeout: on a loaded machine 150 ms can pass before the
  // server answers an ordinary one.
  net::HttpClient patient;
  EXPECT_EQ(errorOf([&] { patient.get(server.url() + "/missing").expectSuccess(); }), "status 404");
  server.release();
}

TEST(NetHttp, TlsPeerIsTrustedOnlyThroughTheNamedCa) {
  const zvtest::TestCertificate& cert = zvtest::testCertificate();
  LoopbackServer server(cert);
  server.reply("GET", "/ok", Reply{200, "seguro"});

  net::HttpClient untrusting;
  EXPECT_THROW(untrusting.get(server.url() + "/ok"), net::TlsError);

  net::HttpOptions options;
  options.caFile = cert.caFile;
  net::HttpClient trusting(options);
  const net::HttpResponse r = trusting.get(server.url() + "/ok");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "seguro");
}

}  // namespace
