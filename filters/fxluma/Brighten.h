// The brightness arithmetic, shared by the filter's row pass and the dialog's preview.
#pragma once

#include <cstdint>

struct BrightenAdditions {
  int red = 0, green = 0, blue = 0;
};

// Channel 0 adds the amount to all three planes, 1 to red only, 2 to green only, 3 to blue only.
BrightenAdditions BrightenAdditionsFor(int amount, int channel);

// The byte plus its addition, clamped to 0 ... 255.
inline uint8_t BrightenByte(uint8_t v, int add) {
  const int r = static_cast<int>(v) + add;
  return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}
