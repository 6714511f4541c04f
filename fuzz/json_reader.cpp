// The JSON reader of the peers and its pt-BR numbers. A body is parsed and each member of an object
// is read as text, as a number and as a required member; a text is read as a pt-BR number; and a
// number written in pt-BR reads back as itself (to the decimals written). Only net::JsonError may
// leave.
#include "fuzz/FuzzInput.h"
#include "platform/net/Json.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Refuse = zvfuzz::Refusals<net::JsonError>;

void readMembers(const net::Json& j, int depth) {
  if (depth > 16) return;
  if (j.is_array()) {
    for (const auto& item : j) readMembers(item, depth + 1);
    return;
  }
  if (!j.is_object()) return;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    Refuse::run("jsonText", [&] { (void)net::jsonText(j, key); });
    Refuse::run("jsonNumber", [&] { (void)net::jsonNumber(j, key, -1); });
    Refuse::run("jsonRequired", [&] { readMembers(net::jsonRequired(j, key), depth + 1); });
  }
  Refuse::run("jsonRequired absent", [&] { (void)net::jsonRequired(j, "\x01"); });
}

void roundTrip(double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 6 || std::fabs(value) > 1e15) return;
  const std::string written = net::formatPtBr(value, decimals);
  double back = 0;
  try {
    back = net::ptBrNumber(written);
  } catch (const net::JsonError& e) {
    zvfuzz::expect(false, "formatPtBr reads back", written + ": " + e.what());
  }
  const double step = std::pow(10.0, -decimals);
  zvfuzz::expect(std::fabs(back - value) <= step / 2 + 1e-9 * std::fabs(value), "formatPtBr reads back",
                 std::to_string(value) + " -> " + written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Refuse::run("parseJson", [&] { readMembers(net::parseJson(text), 0); });
  Refuse::run("ptBrNumber", [&] { (void)net::ptBrNumber(text); });
  if (size >= 9) {
    double v;
    std::memcpy(&v, data, sizeof v);
    Refuse::run("formatPtBr", [&] {
      (void)net::formatPtBr(v, data[8] % 40 - 10);
      roundTrip(v, data[8] % 7);
    });
  }
  return 0;
}
