#include "platform/data/Rounding.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/data/Errors.h"

namespace data {

namespace {

// The places whose power of ten long double can hold; beyond them no scale is representable.
constexpr int kMaxPlaces = std::numeric_limits<long double>::max_exponent10 - 1;

// 10^n in long double (x87 extended on x86-64): exact from the table up to 10^27, where the
// 64-bit mantissa still holds every digit; powl beyond, where no power is exact anyway.
long double Power10(int n) {
  static const auto exact = [] {
    std::array<long double, 28> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  if (n < -kMaxPlaces || n > kMaxPlaces)
    throw ConversionError("Número de casas decimais fora do intervalo: " + std::to_string(n));
  const unsigned a = n < 0 ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
  const long double p = a < exact.size() ? exact[a] : std::pow(10.0L, static_cast<long double>(a));
  return n < 0 ? 1 / p : p;
}

double ScaleRoundEven(double value, int places) {
  const long double p = Power10(places);
  long double scaled = static_cast<long double>(value) * p;
  // Too large to scale: at that many places the value has no digits left to round.
  if (!std::isfinite(scaled)) return value;
  // nearbyintl honours the current rounding mode, which is the processor default: to nearest, ties even.
  long double rounded = std::nearbyintl(scaled);
  return static_cast<double>(rounded / p);
}

}  // namespace

double ArredondaValor(int Casas, double Valor) { return ScaleRoundEven(Valor, Casas); }

double RedondaValores(double Vr, int Casas) { return ScaleRoundEven(Vr, Casas); }

double RoundDecimal(double value, int places) {
  if (!std::isfinite(value) || value == 0) return value;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // 15 significant decimal digits
  std::string digits;
  for (char* c = buf; *c && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') digits += *c;
  int point = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the decimal point
  // In 64 bits: places may be any int, and the sum must not wrap.
  const long long keep = static_cast<long long>(point) + places;
  if (keep < 0) return 0;
  if (keep >= static_cast<long long>(digits.size())) return value;
  bool up = digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  std::string text = "0." + (digits.empty() ? std::string("0") : digits) + "e" + std::to_string(point);
  double r = std::strtod(text.c_str(), nullptr);
  return value < 0 ? -r : r;
}

}  // namespace data
