/*
 * Converts single rows of pixels between 8-bit indices, 16-bit 5-5-5 words stored low byte first,
 * and 24-bit blue-green-red triplets. The 16-to-24 conversion lets an SSSE3 loop do the bulk of
 * the row when the CPU has it, and a scalar loop finishes from the pixel where that stopped. Rows
 * to 8 bits take their indices from a ready table, a cache filled on the way, or the
 * nearest-colour map directly.
 */
#include "drawing/frames/PixelRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace framepen {
namespace {

// Going byte by byte keeps the result independent of alignment and of the host's byte order.
inline uint32_t Word(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }
inline void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void Row8To16(const uint8_t* s, uint8_t* d, int width, const SourceTable& table) {
  for (int j = 0; j < width; ++j) {
    const RGBQUAD& q = table[s[j]];
    PutWord(d + 2 * j, Pack555(q.rgbRed, q.rgbGreen, q.rgbBlue));
  }
}

void Row8To24(const uint8_t* s, uint8_t* d, int width, const SourceTable& table) {
  for (int j = 0; j < width; ++j, d += 3) {
    const RGBQUAD& q = table[s[j]];
    d[0] = q.rgbBlue;
    d[1] = q.rgbGreen;
    d[2] = q.rgbRed;
  }
}

namespace {

// Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so white, 0x7FFF,
// becomes 0xF8 in all three bytes, not 0xFF.
void Row16To24Scalar(const uint8_t* s, uint8_t* d, int from, int width) {
  for (int j = from; j < width; ++j) {
    const uint32_t v = Word(s + 2 * j);
    d[3 * j] = static_cast<uint8_t>((v << 3) & 0xF8);
    d[3 * j + 1] = static_cast<uint8_t>((v >> 2) & 0xF8);
    d[3 * j + 2] = static_cast<uint8_t>((v >> 7) & 0xF8);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time: the three channels as 16-bit lanes, widened to blue-green-red-zero
// words and packed to 24 bytes. Each 16-byte store runs 4 bytes into the next two pixels, which
// are written again after it, so the loop stops two pixels before the end of the row.
__attribute__((target("ssse3"))) int Row16To24Ssse3(const uint8_t* s, uint8_t* d, int width) {
  const __m128i mask = _mm_set1_epi16(0xF8);
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int j = 0;
  // At width 10 the one pass stores bytes 0 to 27 of a 30-byte row. At width 9 it would store 28
  // bytes into 27, hence the bound of 10 rather than 8.
  for (; j + 10 <= width; j += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * j));
    const __m128i b = _mm_and_si128(_mm_slli_epi16(v, 3), mask);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(v, 2), mask);
    const __m128i r = _mm_and_si128(_mm_srli_epi16(v, 7), mask);
    // Blue is the low byte and green the high one; interleaved with the red words this gives blue,
    // green, red, zero in memory, and the shuffle drops the zeros.
    const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * j), _mm_shuffle_epi8(_mm_unpacklo_epi16(bg, r), pack));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * j + 12), _mm_shuffle_epi8(_mm_unpackhi_epi16(bg, r), pack));
  }
  return j;
}
// Row16To24Ssse3 is compiled for SSSE3 whatever the build's target, so it may run only when this
// is true.
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void Row16To24(const uint8_t* s, uint8_t* d, int width) {
  int done = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (kHaveSsse3) done = Row16To24Ssse3(s, d, width);
#endif
  Row16To24Scalar(s, d, done, width);
}

void Row24To16(const uint8_t* s, uint8_t* d, int width) {
  for (int j = 0; j < width; ++j, s += 3) PutWord(d + 2 * j, Pack555(s[2], s[1], s[0]));
}

void Row8To8(const uint8_t* s, uint8_t* d, int width, const uint8_t* indexOf) {
  for (int j = 0; j < width; ++j) d[j] = indexOf[s[j]];
}

void Row16To8(const uint8_t* s, uint8_t* d, int width, int16_t* indexOf555, NearestIndexMap& nearest) {
  for (int j = 0; j < width; ++j) {
    const uint32_t v = Word(s + 2 * j) & 0x7FFF;
    int16_t& index = indexOf555[v];
    // The channels are scaled to 8 bits as in Row16To24, so the search sees the same colour that a
    // 24-bit conversion would write.
    if (index < 0) index = nearest((v >> 10) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
    d[j] = static_cast<uint8_t>(index);
  }
}

void Row24To8(const uint8_t* s, uint8_t* d, int width, NearestIndexMap& nearest) {
  for (int j = 0; j < width; ++j, s += 3) d[j] = nearest(s[2], s[1], s[0]);
}

}  // namespace framepen
