/*
 * Prepares URLs for logs and encodes text for form bodies. Redaction works in two passes: the user
 * information is cut from the authority, then the query is copied pair by pair with credential
 * values masked. Listing the secret values walks the query by the same rules and shares the name
 * test, so a change to one walk must be made in the other.
 */
#include "platform/net/Url.h"

namespace net {

namespace {

// Query parameters whose values are credentials: token, senha, password, key, and names ending in
// one of them (access_token, apiKey, chave-key ...), in any case.
bool secretParameter(std::string_view name) {
  std::string lower(name);
  // Lowers ASCII letters only, independent of the locale: "apiKey" becomes "apikey", which ends in
  // "key".
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  for (std::string_view word : {"token", "senha", "password", "key"})
    if (lower.ends_with(word)) return true;
  return false;
}

std::string withoutUserInfo(std::string_view url) {
  const auto scheme = url.find("://");
  const std::size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  // The authority stops at the first of these characters, so an '@' in a path or query is not
  // taken for user information.
  const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  const std::string_view authority =
      url.substr(authorityStart, authorityEnd == std::string_view::npos ? std::string_view::npos
                                                                        : authorityEnd - authorityStart);
  // The last '@' is the separator, so a password holding one is removed whole: "user:p@ss@host"
  // leaves "host".
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, authorityStart));
  out += authority.substr(at + 1);
  if (authorityEnd != std::string_view::npos) out += url.substr(authorityEnd);
  return out;
}

}  // namespace

std::vector<std::string> secretQueryValues(std::string_view url) {
  std::vector<std::string> out;
  const auto query = url.find('?');
  if (query == std::string_view::npos) return out;
  std::string_view rest = url.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Moves on before the checks below, because their continue would otherwise repeat the same
    // pair forever.
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    // Only the first '=' splits the pair, so "token=a=b" yields "a=b". Pairs with no value hold
    // nothing to mask.
    if (eq == std::string_view::npos || eq + 1 == pair.size()) continue;
    if (secretParameter(pair.substr(0, eq))) out.emplace_back(pair.substr(eq + 1));
  }
  return out;
}

std::string redactUrl(std::string_view url) {
  std::string out = withoutUserInfo(url);
  const auto query = out.find('?');
  if (query == std::string::npos) return out;
  const auto fragment = out.find('#', query);
  const std::size_t end = fragment == std::string::npos ? out.size() : fragment;
  std::string masked = out.substr(0, query + 1);
  std::size_t at = query + 1;
  // at may equal end, which handles an empty last pair; amp + 1 then passes end and stops the
  // loop.
  while (at <= end) {
    std::size_t amp = out.find('&', at);
    // An '&' inside the fragment does not separate query pairs.
    if (amp == std::string::npos || amp > end) amp = end;
    const std::string_view pair(out.data() + at, amp - at);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && eq + 1 < pair.size() && secretParameter(pair.substr(0, eq))) {
      masked.append(pair.substr(0, eq + 1));
      masked += "***";
    } else {
      masked.append(pair);
    }
    if (amp < end) masked += '&';
    at = amp + 1;
  }
  // Appends the fragment with its '#', or nothing when end is the size of the URL.
  masked.append(out, end, std::string::npos);
  return masked;
}

std::string urlEncode(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes into hex; the two
  // bytes C3 A9 give "%C3%A9".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string formEncode(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even a field with empty name and value has added '=', so out is empty only before the first
    // field.
    if (!out.empty()) out += '&';
    out += urlEncode(name);
    out += '=';
    out += urlEncode(value);
  }
  return out;
}

}  // namespace net
