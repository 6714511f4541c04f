// What every target shares: an input cut into fields, and the rule that only the layer's own error
// may leave a routine. Anything else that escapes (std::invalid_argument from a stray std::stod, a
// library's out_of_range) aborts, so libFuzzer keeps the input as a finding.
#pragma once

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

namespace zvfuzz {

// The input after its first byte, cut at the unit separator (0x1F). Missing fields read empty, so a
// short input still reaches every routine.
class Fields {
public:
  Fields(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    selector_ = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (;;) {
      const auto at = rest.find('\x1f');
      fields_.emplace_back(rest.substr(0, at));
      if (at == std::string_view::npos) break;
      rest.remove_prefix(at + 1);
    }
  }
  unsigned selector() const { return selector_; }
  std::string text(std::size_t i) const { return i < fields_.size() ? fields_[i] : std::string(); }
  // A number written as text, so that the fuzzer reaches 1e300, -0, nan and inf by mutation.
  double real(std::size_t i) const {
    const std::string t = text(i);
    return t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr);
  }
  // An integer clamped to int; lo and hi bound it further where the routine's own contract asks
  // the caller for a small count (a width, a repeat count) and a larger one only costs memory.
  int integer(std::size_t i, long long lo = INT_MIN, long long hi = INT_MAX) const {
    const std::string t = text(i);
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int>(v);
  }

private:
  unsigned selector_ = 0;
  std::vector<std::string> fields_;
};

// Names what escaped and aborts: the stack and the input are then libFuzzer's to report.
[[noreturn]] inline void escaped(const char* where) {
  const char* what = "(not a std::exception)";
  std::string type = "?";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    type = name ? name : typeid(e).name();
    std::free(name);
  } catch (...) {
  }
  std::fprintf(stderr, "==zvfuzz== %s: %s escaped: %s\n", where, type.c_str(), what);
  std::abort();
}

// Runs body; the exceptions listed are the layer's refusals, everything else is a finding.
template <class... Allowed>
struct Refusals {
  template <class Body>
  static void run(const char* where, Body&& body) {
    try {
      runAllowing<Allowed...>(body);
    } catch (...) {
      escaped(where);
    }
  }

private:
  template <class First, class... More, class Body>
  static void runAllowing(Body& body) {
    try {
      if constexpr (sizeof...(More) == 0)
        body();
      else
        runAllowing<More...>(body);
    } catch (const First&) {
    }
  }
};

// A property the routine promises; a broken one aborts with its text.
inline void expect(bool holds, const char* what, const std::string& detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "==zvfuzz== broken: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace zvfuzz
