// The pictures of the icon tests' own icon and cursor, shared by their resource table and the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/resicon.h"

namespace icontest {

inline constexpr int kIcon = 5;
inline constexpr int kCursor = 7;
inline constexpr int kHotX = 3, kHotY = 4;

inline const std::vector<uint32_t>& Palette() {
  static const std::vector<uint32_t> p = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFF00,
                                          0x00FFFF, 0xFF00FF, 0x102030, 0x405060, 0x708090, 0xA0B0C0,
                                          0xC0C0C0, 0x800000, 0x008000, 0xFFFFFF};
  return p;
}

// The icon: a clear border two pixels wide, an inverted column at x = 5, the palette elsewhere.
inline int IconPixel(int x, int y) {
  if (x < 2 || y < 2 || x > 29 || y > 29) return kv::res::kIconClear;
  if (x == 5) return kv::res::kIconInverse;
  return (x + 3 * y) % 16;
}

// The cursor: a black cross on a white square, clear around it.
inline int CursorPixel(int x, int y) {
  if (x > 12 || y > 12) return kv::res::kIconClear;
  return (x == 6 || y == 6) ? 0 : 1;
}

}  // namespace icontest
