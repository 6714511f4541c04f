#include "platform/data/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace data {

namespace {

// 10^n computed in long double (x87 extended on x86-64), exact up to 10^27.
long double Power10(int n) {
  long double p = 1;
  for (int i = 0; i < std::abs(n); ++i) p *= 10;
  return n < 0 ? 1 / p : p;
}

double ScaleRoundEven(double value, int places) {
  const long double p = Power10(places);
  long double scaled = static_cast<long double>(value) * p;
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
  int keep = point + places;
  if (keep < 0) return 0;
  if (keep >= static_cast<int>(digits.size())) return value;
  bool up = digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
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
