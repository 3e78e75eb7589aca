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

// A widened value as an 8-bit stream holds it: narrowed and widened again.
constexpr int Requantize8(int v) { return Widen8(Narrow8(v)); }

// An integer sum held to -32767 .. +32767.
constexpr int Saturate(int64_t v) {
  return v > kSampleMax ? kSampleMax : v < kSampleMin ? kSampleMin : static_cast<int>(v);
}
// The same for a sum that fits an int (two samples, or a sample and an offset), in int
// arithmetic so that loops over samples vectorise.
constexpr int Saturate(int v) { return v > kSampleMax ? kSampleMax : v < kSampleMin ? kSampleMin : v; }

// A scaled sample clipped to -32767 .. +32767, then truncated toward zero. NaN gives silence.
// Written without branches, so that loops over samples vectorise.
inline int Clip(double v) {
  v = v == v ? v : 0.0;
  v = v > kSampleMax ? double{kSampleMax} : v;
  v = v < kSampleMin ? double{kSampleMin} : v;
  return static_cast<int>(v);
}

// A gain whose clipped products with every sample equal those of g, held within +-65535 so that
// a product with a sample stays within 32 bits: NaN (whose products are all silence) becomes 0,
// and a larger magnitude (whose products with every sample but 0 clip) 65535 of its sign.
inline double SampleGain(double g) {
  if (!(g == g)) return 0.0;
  return g > 65535.0 ? 65535.0 : g < -65535.0 ? -65535.0 : g;
}

// Clip(s x g) for a sample and a gain held by SampleGain, in integer arithmetic after the product
// (its truncation toward zero is exact below 2^31), so that loops over samples vectorise.
inline int Scale(int s, double g) { return Saturate(static_cast<int>(s * g)); }

}  // namespace kv::effects
