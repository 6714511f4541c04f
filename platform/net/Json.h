// JSON for the module's peers, on nlohmann-json, with the readings the peers need: keys read by
// name with a clear error when a required one is missing, and numbers that some peers send as
// pt-BR texts ("1.234,56").
//
//   net::Json j = net::parseJson(body);                    // JsonError with the reason, 1e400 too
//   std::string id = net::jsonText(j, "id");               // "" when absent or null
//   double v = net::jsonNumber(j, "valor");                 // 1234.56 from 1234.56, "1234.56" or "1.234,56"
//   const net::Json& itens = net::jsonRequired(j, "itens"); // JsonError naming "itens"
//   net::ptBrNumber("1.234,56");                           // 1234.56
//   net::formatPtBr(1234.5, 2);                            // "1.234,50"
//   net::jsonDump(erro);                                   // never raises: bad bytes become U+FFFD
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace net {

using Json = nlohmann::json;

class JsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

Json parseJson(std::string_view text);

// The JSON text of a document that holds outside text (a peer's reply, an error text that quotes
// it, a column read from the database): bytes that are not UTF-8 are written as U+FFFD instead of
// raising, so a log row or an error message is never lost to a peer's code page. Works for
// nlohmann::json and nlohmann::ordered_json alike.
template <class J>
std::string jsonDump(const J& value, int indent = -1) {
  return value.dump(indent, ' ', false, J::error_handler_t::replace);
}

// The member of an object; JsonError naming the key when it is absent or the value is no object.
const Json& jsonRequired(const Json& object, std::string_view key);
// Text of a member: strings as they are, numbers and booleans as JSON writes them, "" when absent or null.
std::string jsonText(const Json& object, std::string_view key);
// Number of a member given as a JSON number or as a text in pt-BR or dotted form; fallback when
// absent, null or empty; JsonError naming the key when it is no number.
double jsonNumber(const Json& object, std::string_view key, double fallback = 0.0);

// A pt-BR number text: optional sign, '.' thousands separators, ',' decimal separator. A text with
// only a '.' and no ',' is read as a dotted decimal ("12.5"), as peers mix both. JsonError otherwise.
double ptBrNumber(std::string_view text);
// A number as pt-BR text with the given decimals, thousands grouped when there are decimals:
// 1234.5, 2 -> "1.234,50"; 1234, 0 -> "1234". ptBrNumber reads it back as the same number.
std::string formatPtBr(double value, int decimals);

}  // namespace net
