/*
 * Checks the conversion of a double to a LONG: the fraction is dropped toward zero, then the low
 * 32 bits of the 64-bit integer are kept.
 */
#include "engine/TruncToLong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TruncToLong, TruncatesAndKeepsTheLow32Bits) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    LONG expected;
  };
  // 4294967301 is 2^32 + 5, so its negative leaves -5. Doubles from 2^62 up to 2^63 lie 1024
  // apart, so adding 3072 is exact.
  const Case cases[] = {
      {0.9, 0},
      {-0.9, 0},
      {-1.5, -1},
      {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {2147483648.0, -2147483647 - 1},  // 0x80000000
      {4294967296.0 + 5, 5},
      {-4294967301.0, -5},
      {std::ldexp(1.0, 62) + 3072, 3072},
      {9223372036854774784.0, -1024},  // the largest double below 2^63
      {-9223372036854775808.0, 0},     // -2^63: low bits 0
      {9223372036854775808.0, 0},      // 2^63 and beyond: no 64-bit integer
      {1e300, 0},
      {-1e300, 0},
      {inf, 0},
      {-inf, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncToLong(c.x), c.expected) << c.x;
}

}  // namespace
