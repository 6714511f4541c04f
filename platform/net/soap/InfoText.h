// Information texts of the registration records: a bracketed list of key="value" pairs joined by
// ", ", as in [ReturnName="AdicionarCargaResult"] or [Namespace="urn:x", ArrayItemName="int"].
//
//   soap::InfoText info = soap::parseInfoText(R"([Namespace="urn:x", ArrayItemName="int"])");
//   info.get("ArrayItemName");   // "int"; "" when absent
// A malformed text throws soap::RegistrationError; "" is an empty list.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soap {

class RegistrationError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct InfoText {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string get(std::string_view key) const;
  bool has(std::string_view key) const;
};

InfoText parseInfoText(std::string_view text);

}  // namespace soap
