// Rounding to a scale: the quick paths give, to the bit, what rounding the value's decimal text gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/db/DecimalText.h"
#include "platform/db/Formats.h"

namespace {

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

void expectSame(double v, int places) {
  const double quick = db::fmt::roundDecimal(v, places);
  const double byText = db::fmt::roundOnDecimalText(v, places);
  EXPECT_EQ(bits(quick), bits(byText)) << std::hexfloat << v << " to " << places << ": " << quick << " against "
                                       << byText;
}

TEST(DecimalRounding, HardCasesGiveWhatTheDecimalTextGives) {
  const double kValues[] = {4526.535,  -4526.535, 4526.54, 2.675,  -2.675,  0.5,     -0.5,     1.5,     2.5,
                            -2.5,      0.125,     0.045,   1.005,  1.0049999999999999,   99999.99995, 99999.99994,
                            12.7,      12.5,      -12.5,   0.004,  -0.004,  1e-10,   -1e-10,   5e-7,    4.9999999e-7,
                            1.23456749, 1.2345675, 1e15,   -1e15,  999999999999999.5,   123456789012345.6,
                            1e14 + 0.5, 1e14 - 0.5, 9.1,   9.95,   0.95,    9999999999999.995,  1234567890123.45,
                            30176.90 * 0.15,        30176.90 * 15 / 100,   0.1 + 0.2, 1e300,    -1e-300,  5e-324};
  for (double v : kValues)
    for (int places = -2; places <= 16; ++places) expectSame(v, places);
}

// Halves at every scale, their neighbours, and products of quantities and rates as imports write them.
TEST(DecimalRounding, HalvesTheirNeighboursAndProducts) {
  for (int places = 0; places <= 6; ++places) {
    const double factor = std::pow(10.0, places);
    for (std::int64_t n = -20000; n <= 20000; n += 7) {
      const double half = (double(n) + 0.5) / factor;
      for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), double(n) / factor,
                       (double(n) * 1000003 + 0.5) / factor, 1e15 / factor + double(n) + 0.5})
        expectSame(v, places);
    }
  }
  std::mt19937_64 random(108);
  std::uniform_real_distribution<double> quantity(0, 5000), rate(0, 30);
  for (int i = 0; i < 200000; ++i) {
    const double v = quantity(random) * rate(random) / (i % 2 ? 100 : 1);
    expectSame(v, i % 7);
    expectSame(-v, i % 7);
  }
}

// The whole number the quick paths take for std::nearbyint, to the bit: halves go to the even
// neighbour, a negative fraction keeps its sign (-0.3 -> -0), large values stay as they are.
TEST(DecimalRounding, NearestWholeIsNearbyint) {
  const double kValues[] = {0.5,  1.5,  2.5,  -0.5, -1.5, -2.5,  0.3,   -0.3,  0.49999999999999994,
                            -0.49999999999999994, 452653.5, 452653.49999999994, 1e14 + 0.5, 4503599627370495.5,
                            4503599627370496.0,   -4503599627370497.0, 1e300, -1e-300, 5e-324, 0.0, -0.0};
  for (double v : kValues) EXPECT_EQ(bits(db::fmt::nearestWhole(v)), bits(std::nearbyint(v))) << std::hexfloat << v;
  std::mt19937_64 random(111);
  std::uniform_real_distribution<double> any(-1e7, 1e7);
  for (int i = 0; i < 100000; ++i) {
    const double v = any(random) / (i % 5 + 1);
    EXPECT_EQ(bits(db::fmt::nearestWhole(v)), bits(std::nearbyint(v))) << std::hexfloat << v;
  }
}

}  // namespace
