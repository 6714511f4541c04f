/*
 * Reads a bracketed list of key="value" pairs into a vector in text order and looks keys up in it
 * by linear scan, so the first of two equal keys wins. The parser moves one cursor forward through
 * the text, and every malformed text leaves through the same lambda, which quotes the whole text
 * in its error.
 */
#include "platform/net/soap/InfoText.h"

namespace soap {

std::string InfoText::get(std::string_view key) const {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return {};
}

bool InfoText::has(std::string_view key) const {
  for (const auto& [k, v] : pairs)
    if (k == key) return true;
  return false;
}

InfoText parseInfoText(std::string_view text) {
  InfoText info;
  if (text.empty()) return info;
  const auto bad = [&](const char* why) {
    return RegistrationError(std::string("information text ") + why + ": " + std::string(text));
  };
  if (text.front() != '[' || text.back() != ']') throw bad("is not bracketed");
  std::size_t p = 1;
  // Index of the closing bracket, which bounds every search below. For "[]" it is 1, equal to p,
  // so the loop is skipped and the list is empty.
  const std::size_t end = text.size() - 1;
  auto skipBlanks = [&] {
    while (p < end && text[p] == ' ') ++p;
  };
  skipBlanks();
  while (p < end) {
    const std::size_t eq = text.find('=', p);
    if (eq == std::string_view::npos || eq >= end) throw bad("has a key without value");
    std::string key(text.substr(p, eq - p));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key.empty()) throw bad("has an empty key");
    p = eq + 1;
    skipBlanks();
    if (p >= end || text[p] != '"') throw bad("has an unquoted value");
    // There is no escape for a quote: the next one ends the value. Commas, equals signs and
    // brackets inside the quotes are kept as text.
    const std::size_t close = text.find('"', p + 1);
    if (close == std::string_view::npos || close >= end) throw bad("has an unterminated value");
    info.pairs.emplace_back(std::move(key), std::string(text.substr(p + 1, close - p - 1)));
    p = close + 1;
    skipBlanks();
    if (p < end) {
      if (text[p] != ',') throw bad("has pairs not separated by commas");
      ++p;
      skipBlanks();
      if (p >= end) throw bad("ends with a comma");
    }
  }
  return info;
}

}  // namespace soap
