#pragma once
// Decimal rounding worked out digit by digit on the value's 15-digit decimal text: what
// fmt::roundDecimal means, and what its quicker paths must give to the bit.
#include <cmath>

namespace db::fmt {

double roundOnDecimalText(double v, int places);

// The whole number nearest to y, halves to even: std::nearbyint under the default rounding mode,
// without its library call (it saves and restores the floating-point state on every value).
inline double nearestWhole(double y) {
  constexpr double kTwo52 = 4503599627370496.0;  // from here on every double is whole
  const double a = std::fabs(y);
  if (!(a < kTwo52)) return y;
  return std::copysign((a + kTwo52) - kTwo52, y);
}

}  // namespace db::fmt
