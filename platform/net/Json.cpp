/*
 * Reads JSON and pt-BR number texts, and writes numbers back as pt-BR text. Failures of parsing,
 * lookup and number reading come out as JsonError, so callers handle one type. The member readers
 * differ in strictness: one throws when the key is missing, the others return an empty text or the
 * caller's fallback. Number texts found in members go through the same parser that callers can use
 * directly, and the formatter chooses its grouping so that this parser can read its output.
 */
#include "platform/net/Json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace net {

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // Not only syntax: a number past the range of a double (1e400) is the library's out_of_range.
    throw JsonError(std::string("invalid JSON: ") + e.what());
  }
}

// The reference points into the object passed in, so that object must outlive it and must not be a
// temporary.
const Json& jsonRequired(const Json& object, std::string_view key) {
  if (!object.is_object()) throw JsonError("JSON value is not an object where \"" + std::string(key) + "\" was expected");
  auto it = object.find(key);
  if (it == object.end()) throw JsonError("JSON key \"" + std::string(key) + "\" is missing");
  return *it;
}

std::string jsonText(const Json& object, std::string_view key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Objects and arrays end up here too and come back as their compact JSON text.
  return it->dump();
}

double jsonNumber(const Json& object, std::string_view key, double fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    // A text of spaces alone counts as empty and gives the fallback, not an error.
    if (s.find_first_not_of(' ') == std::string::npos) return fallback;
    try {
      return ptBrNumber(s);
    } catch (const JsonError&) {
      // The parser knows only the text, so its error is replaced by one that also names the key.
      throw JsonError("JSON key \"" + std::string(key) + "\" holds no number: \"" + s + "\"");
    }
  }
  throw JsonError("JSON key \"" + std::string(key) + "\" holds no number");
}

double ptBrNumber(std::string_view text) {
  const auto bad = [&] { return JsonError("not a number: \"" + std::string(text) + "\""); };
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A comma anywhere decides what '.' means: "1.234,56" gives 1234.56, while "1.234" gives 1.234.
  const bool hasComma = text.find(',') != std::string_view::npos;
  std::string plain;
  plain.reserve(text.size());
  std::size_t digits = 0;
  bool decimalSeen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      plain += c;
      ++digits;
    } else if ((c == '-' || c == '+') && i == 0) {
      plain += c;
    } else if (c == ',' && !decimalSeen) {
      plain += '.';
      // From here on another ',' or '.' is rejected, so "1,234.5" throws.
      decimalSeen = true;
    } else if (c == '.' && hasComma && !decimalSeen) {
      // thousands separator: exactly three digits must follow before the next separator
      std::size_t run = 0;
      while (i + 1 + run < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1 + run]))) ++run;
      if (run != 3) throw bad();
    } else if (c == '.' && !hasComma && !decimalSeen) {
      plain += '.';
      decimalSeen = true;
    } else {
      throw bad();
    }
  }
  // Refuses an empty text, a lone sign or a lone comma, and makes plain[0] below a real character.
  if (digits == 0) throw bad();
  double value = 0;
  // std::from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  auto r = std::from_chars(first, plain.data() + plain.size(), value);
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) throw bad();
  return value;
}

std::string formatPtBr(double value, int decimals) {
  if (!std::isfinite(value)) throw JsonError("number is not finite");
  // A double has up to 309 integer digits: the buffer is sized for them and the decimals asked.
  std::string digits(330 + static_cast<std::size_t>(std::max(decimals, 6)), '\0');
  // The absolute value is formatted so that no sign gets into the digit grouping; the sign is
  // added at the end.
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value), std::chars_format::fixed, decimals);
  if (written.ec != std::errc()) throw JsonError("number cannot be formatted");
  digits.resize(static_cast<std::size_t>(written.ptr - digits.data()));
  std::string fraction;
  if (const auto dot = digits.find('.'); dot != std::string::npos) {
    fraction = digits.substr(dot + 1);
    digits.resize(dot);
  }
  // Without a decimal comma, "1.234" reads back as one point two three four (see ptBrNumber):
  // thousands are grouped only when a comma follows.
  const bool grouped = !fraction.empty();
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For "1234567" dots go in before i = 1 and i = 4, where 6 and 3 digits remain, giving
    // "1.234.567".
    if (grouped && i && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  if (!fraction.empty()) out += ',' + fraction;
  // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals gives "0,00".
  const bool negative = value < 0 && out.find_first_not_of("0.,") != std::string::npos;
  return negative ? "-" + out : out;
}

}  // namespace net
