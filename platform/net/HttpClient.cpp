/*
 * Carries out blocking HTTP exchanges on one reused libcurl handle and turns each outcome into a
 * response or a typed exception. The setters only store headers, credentials and cookies; the verb
 * helpers all end in send, which applies that state afresh to the handle, lets the callbacks
 * collect the reply in local buffers, and moves them into the response. Before its first log line,
 * send gathers the known secret values, so that log lines, error details and the shown URL pass
 * through one mask. Transport failures leave through raise, while an HTTP error status is an
 * ordinary result.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/HttpError.h"

#include <curl/curl.h>

#include <cerrno>

#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace net {
namespace {

// Global set-up has to precede the first easy handle and must not run in two threads at once, so
// Handle's constructor comes through here.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The sizes are compared first because a string_view need not end in a null byte and strncasecmp
// must stay within both.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool alwaysSecret(std::string_view name) {
  return sameName(name, "Authorization") || sameName(name, "Proxy-Authorization") || sameName(name, "Cookie");
}

bool listed(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (sameName(name, n)) return true;
  return false;
}

// Every secret of one exchange, so that no text libcurl hands back can carry one out.
class Secrets {
public:
  void add(std::string_view secret) {
    // Very short values would mask unrelated text without protecting anything.
    if (secret.size() >= 3) values_.emplace_back(secret);
  }
  // Each search resumes three characters on, just past the inserted mask: with secret "abc",
  // "xabcabc" becomes "x***abc" and then "x******". Without that step a secret of "***" would be
  // found again forever.
  std::string masked(std::string text) const {
    for (const std::string& secret : values_)
      for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
  }

private:
  std::vector<std::string> values_;
};

// Returning the full byte count tells libcurl that the data was taken; any other count aborts the
// transfer with a write error.
size_t onBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

struct HeaderSink {
  std::string statusLine;
  Headers headers;
};

// libcurl passes one header line per call, without a terminating null. The blank line that ends
// the headers has no colon and is dropped.
size_t onHeader(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<HeaderSink*>(target);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after 100 Continue or a redirect): only the last reply's headers count.
    sink->statusLine = std::string(line);
    sink->headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    sink->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

// Loopback peers (the local document server among them) are never reached through a proxy; the
// environment's own exceptions still hold.
const std::string& noProxyList() {
  // Setting CURLOPT_NOPROXY replaces libcurl's own reading of the environment, so its exceptions
  // are merged in here. The first non-empty variable wins, lower case before upper, and the list
  // is built once: later changes to the environment have no effect.
  static const std::string list = [] {
    std::string l = "127.0.0.1,localhost,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
      if (const char* v = std::getenv(name); v && *v) {
        l += ',';
        l += v;
        break;
      }
    return l;
  }();
  return list;
}

// osErrno is the system's error of the last connect attempt: only ECONNREFUSED is a refusal, an
// unreachable network or the kernel's own connect time-out is not.
[[noreturn]] void raise(CURLcode code, const char* detail, const std::string& url, long osErrno) {
  // detail must not be null; when it is empty, libcurl's general text for the code stands in.
  const std::string text = std::string(*detail ? detail : curl_easy_strerror(code)) + " (" + url + ")";
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      // The kernel may give up before libcurl's own limit does. That arrives as a failed connect,
      // but callers should see the same TimeoutError as for CURLE_OPERATION_TIMEDOUT.
      if (osErrno == ETIMEDOUT) throw TimeoutError("timed out: " + text, url);
      throw ConnectError("connection failed: " + text, url, osErrno == ECONNREFUSED);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      throw ConnectError("connection failed: " + text, url);
    case CURLE_OPERATION_TIMEDOUT:
      throw TimeoutError("timed out: " + text, url);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      throw TlsError("TLS failure: " + text, url);
    default:
      throw HttpError("HTTP transport failure: " + text, url);
  }
}

struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  void add(const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list intact, so list is
    // overwritten only after the check and the destructor can still free it.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) throw std::bad_alloc();
    list = next;
  }
};

}  // namespace

struct HttpClient::Handle {
  CURL* curl = nullptr;
  Handle() {
    initCurlOnce();
    curl = curl_easy_init();
    if (!curl) throw HttpError("libcurl could not start", "");
  }
  ~Handle() { curl_easy_cleanup(curl); }
};

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)), handle_(std::make_unique<Handle>()) {}
// Defined here because unique_ptr needs the complete Handle type to destroy it, and the header
// only declares that type.
HttpClient::~HttpClient() = default;

// Replacing in place keeps the header's position in the sending order and the spelling of its name
// from the first call.
void HttpClient::setHeader(std::string name, std::string value) {
  for (auto& [key, old] : headers_)
    if (sameName(key, name)) {
      old = std::move(value);
      return;
    }
  headers_.emplace_back(std::move(name), std::move(value));
}

void HttpClient::clearHeaders() { headers_.clear(); }

// Basic and bearer credentials exclude each other: setting one clears the other, so that send does
// not produce two Authorization headers from them. Cookies are independent and survive both, as
// well as clearAuth.
void HttpClient::setBasicAuth(std::string user, std::string password) {
  user_ = std::move(user);
  password_ = std::move(password);
  bearer_.clear();
}

void HttpClient::setBearerToken(std::string token) {
  bearer_ = std::move(token);
  user_.clear();
  password_.clear();
}

void HttpClient::clearAuth() {
  user_.clear();
  password_.clear();
  bearer_.clear();
}

void HttpClient::setCookies(std::string cookies) { cookies_ = std::move(cookies); }

bool HttpClient::secretHeader(std::string_view name, const HttpRequest& request) const {
  return alwaysSecret(name) || listed(name, options_.secretHeaders) || listed(name, request.secretHeaders);
}

HttpResponse HttpClient::send(const HttpRequest& request) {
  CURL* curl = handle_->curl;
  // The reset drops the options of the previous request but keeps open connections for reuse.
  // Every option a request relies on must therefore be set again below.
  curl_easy_reset(curl);
  Secrets secrets;
  for (const std::string* secret : {&password_, &bearer_, &cookies_}) secrets.add(*secret);
  for (const std::string& value : secretQueryValues(request.url)) secrets.add(value);
  for (const Headers* list : {static_cast<const Headers*>(&headers_), &request.headers})
    for (const auto& [name, value] : *list)
      if (secretHeader(name, request)) secrets.add(value);
  const auto masked = [&](std::string text) { return secrets.masked(std::move(text)); };
  const std::string shownUrl = masked(redactUrl(request.url));

  // Starts empty so that a failure for which libcurl writes no text can be told apart further
  // down.
  char errorText[CURL_ERROR_SIZE] = {0};
  std::string body;
  HeaderSink sink;
  SList headers;

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxyList().c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                   options_.httpVersion == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
  if (options_.followRedirects) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  if (!options_.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.userAgent.c_str());

  const std::string& method = request.method;
  // A GET with a body takes the last branch instead, which sends the body and names the method
  // through CURLOPT_CUSTOMREQUEST.
  if (method == "GET" && request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    // Tells libcurl to expect no body; with only the method name changed it would wait for one.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    // libcurl keeps this pointer without copying, so request.body must stay unchanged until the
    // transfer ends. The explicit size lets null bytes in the body through.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  if (!user_.empty() || !password_.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
  }
  if (!cookies_.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, cookies_.c_str());

  auto log = [&](const std::string& line) {
    if (options_.log) options_.log(masked(line));
  };
  log(method + " " + shownUrl);
  auto addHeader = [&](const std::string& name, const std::string& value) {
    headers.add(name + ": " + value);
    // A secret header is starred outright, which also covers values too short for Secrets to mask.
    log("  " + name + ": " + (secretHeader(name, request) ? std::string("***") : value));
  };
  for (const auto& [name, value] : headers_) addHeader(name, value);
  for (const auto& [name, value] : request.headers) addHeader(name, value);
  if (!request.contentType.empty()) addHeader("Content-Type", request.contentType);
  if (!bearer_.empty()) addHeader("Authorization", "Bearer " + bearer_);
  // libcurl builds the Basic and Cookie headers itself from the options above, so they never pass
  // through addHeader and are logged separately.
  if (!user_.empty() || !password_.empty()) log("  Authorization: ***");
  if (!cookies_.empty()) log("  Cookie: ***");
  headers.add("Expect:");  // no 100-continue round trip before a body
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);

  // A 404 or 500 still yields CURLE_OK, because CURLOPT_FAILONERROR is not set; only transport
  // failures take the error branch.
  const CURLcode code = curl_easy_perform(curl);
  // Nothing that points into this call's buffers may outlive it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK) {
    const std::string detail = masked(errorText);
    log(method + " " + shownUrl + " failed: " + (detail.empty() ? curl_easy_strerror(code) : detail));
    long osErrno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    raise(code, detail.c_str(), shownUrl, osErrno);
  }

  HttpResponse response;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  response.statusLine = std::move(sink.statusLine);
  response.headers = std::move(sink.headers);
  response.body = std::move(body);
  response.url = shownUrl;
  log(method + " " + shownUrl + " -> " + std::to_string(response.status) + " (" +
      std::to_string(response.body.size()) + " bytes)");
  return response;
}

// The braces fill HttpRequest by position: method, url, headers, body, contentType, secretHeaders.
// Reordering those fields changes what these helpers send.
HttpResponse HttpClient::get(const std::string& url) { return send({"GET", url, {}, {}, {}, {}}); }

HttpResponse HttpClient::post(const std::string& url, std::string body, std::string contentType) {
  return send({"POST", url, {}, std::move(body), std::move(contentType), {}});
}

HttpResponse HttpClient::postForm(const std::string& url, const FormFields& fields) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.setForm(fields);
  return send(request);
}

HttpResponse HttpClient::put(const std::string& url, std::string body, std::string contentType) {
  return send({"PUT", url, {}, std::move(body), std::move(contentType), {}});
}

HttpResponse HttpClient::del(const std::string& url) { return send({"DELETE", url, {}, {}, {}, {}}); }

}  // namespace net
