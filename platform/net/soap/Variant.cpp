/*
 * Gives a Variant's schema type name and its text. Both switch on the index of the Storage
 * alternative, so reordering Storage would change their results.
 */
#include "platform/net/soap/Variant.h"

#include <charconv>

namespace soap {

const char* Variant::xsdType() const {
  switch (value_.index()) {
    case 1: return "string";
    case 2: return "long";
    case 3: return "double";
    case 4: return "boolean";
    default: return "anyType";
  }
}

std::string Variant::text() const {
  switch (value_.index()) {
    case 1: return std::get<std::string>(value_);
    case 2: return std::to_string(std::get<std::int64_t>(value_));
    case 3: {
      char buf[32];
      // to_chars ignores the locale and writes the shortest digits that read back as the same
      // double.
      auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(value_));
      return std::string(buf, r.ptr);
    }
    case 4: return std::get<bool>(value_) ? "true" : "false";
    default: return {};
  }
}

}  // namespace soap
