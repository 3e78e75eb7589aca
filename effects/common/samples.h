// The sample arithmetic every effect module shares. 8-bit samples are unsigned with 128 as
// silence, 16-bit samples signed; 8-bit streams are processed widened to 16 bits. Scaled samples
// are clipped to -32767 .. +32767 (not -32768) and truncated toward zero; integer sums saturate to
// the same range.
#pragma once

#include <cmath>
#include <cstdint>

namespace kv::effects {

inline constexpr int kSampleMax = 32767;
inline constexpr int kSampleMin = -32767;
inline constexpr uint8_t kSilence8 = 128;

// (x - 128) * 256: the top bit flipped, placed in the high byte.
constexpr int Widen8(uint8_t x) { return (int{x} - 128) * 256; }

// (y >> 8) + 128 with an arithmetic shift, for y within -32768 .. 32767.
constexpr uint8_t Narrow8(int y) { return static_cast<uint8_t>((y >> 8) + 128); }

// An integer sum held to -32767 .. +32767.
constexpr int Saturate(int64_t v) {
  return v > kSampleMax ? kSampleMax : v < kSampleMin ? kSampleMin : static_cast<int>(v);
}

// A scaled sample clipped to -32767 .. +32767, then truncated toward zero. NaN gives silence.
inline int Clip(double v) {
  if (std::isnan(v)) return 0;
  if (v > kSampleMax) return kSampleMax;
  if (v < kSampleMin) return kSampleMin;
  return static_cast<int>(v);
}

}  // namespace kv::effects
