#include "engine/TruncToLong.h"

#include <cmath>
#include <cstdint>

LONG TruncToLong(double x) {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!(x > -kTwo63 && x < kTwo63)) return 0;  // also NaN; -2^63 itself has low bits 0
  // Conversion to a narrower integer keeps the low bits (two's complement since C++20).
  return static_cast<LONG>(static_cast<int64_t>(std::trunc(x)));
}
