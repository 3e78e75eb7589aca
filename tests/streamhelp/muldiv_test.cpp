#include "streamhelp/muldiv.h"

#include <gtest/gtest.h>

namespace {

constexpr LONG kLongMax = 2147483647;
constexpr LONG kLongMin = -2147483647 - 1;
constexpr DWORD kDwordMax = 0xFFFFFFFF;

TEST(MulDiv, SignedTruncatesTowardZero) {
  struct Case {
    LONG a, b, c, expected;
  };
  const Case cases[] = {
      {-7, 1, 2, -3},
      {7, -1, 2, -3},
      {7, 1, -2, -3},
      {-7, -1, -2, -3},
      {7, 1, 2, 3},
      {2000000000, 100, 2000000000, 100},  // the product does not overflow
      {kLongMin, kLongMin, kLongMin, kLongMin},
      {kLongMax, kLongMax, kLongMax, kLongMax},
      {50, 100, 200, 25},
      // Left to us: a quotient beyond 32 bits saturates, and c = 0 gives 0.
      {kLongMax, 2, 1, kLongMax},
      {kLongMin, 2, 1, kLongMin},
      {kLongMin, -1, 1, kLongMax},
      {5, 7, 0, 0},
      {-5, 7, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MULDIV32(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(MulDiv, UnsignedRoundingVariants) {
  struct Case {
    DWORD a, b, c;
    DWORD nearest, up, down;
  };
  const Case cases[] = {
      {1, 1, 2, 1, 1, 0},  // a half rounds up to nearest
      {1, 1, 3, 0, 1, 0},
      {2, 1, 3, 1, 1, 0},
      {6, 1, 3, 2, 2, 2},  // exact quotients agree
      {0, 5, 7, 0, 0, 0},
      {kDwordMax, kDwordMax, kDwordMax, kDwordMax, kDwordMax, kDwordMax},      // the rounding term carries
      {kDwordMax, kDwordMax, kDwordMax - 1, kDwordMax, kDwordMax, kDwordMax},  // beyond 32 bits: saturates
      {4000000000u, 3, 4, 3000000000u, 3000000000u, 3000000000u},
      {4000000001u, 3, 4, 3000000001u, 3000000001u, 3000000000u},  // .75: nearest and up go up
      {5, 7, 0, 0, 0, 0},                                          // c = 0 gives 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MULDIVRN(c.a, c.b, c.c), c.nearest) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(MULDIVRU(c.a, c.b, c.c), c.up) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(MULDIVRD(c.a, c.b, c.c), c.down) << c.a << " " << c.b << " " << c.c;
  }
}

}  // namespace
