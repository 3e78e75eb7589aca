#include "streamhelp/muldiv.h"

#include <cstdint>
#include <limits>

namespace {

// The product plus the rounding term fits 64 bits: (2^32 - 1)^2 + 2^32 - 2 < 2^64.
DWORD unsignedMulDiv(DWORD a, DWORD b, DWORD c, uint64_t rounding) {
  if (c == 0) return 0;
  uint64_t q = (static_cast<uint64_t>(a) * b + rounding) / c;
  return q > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(q);
}

}  // namespace

LONG MULDIV32(LONG a, LONG b, LONG c) {
  if (c == 0) return 0;
  // |a x b| <= 2^62, so neither the product nor its quotient overflows 64 bits.
  int64_t q = static_cast<int64_t>(a) * b / c;
  if (q > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (q < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(q);
}

DWORD MULDIVRN(DWORD a, DWORD b, DWORD c) { return unsignedMulDiv(a, b, c, c / 2); }

DWORD MULDIVRU(DWORD a, DWORD b, DWORD c) { return unsignedMulDiv(a, b, c, c == 0 ? 0 : c - 1); }

DWORD MULDIVRD(DWORD a, DWORD b, DWORD c) { return unsignedMulDiv(a, b, c, 0); }
