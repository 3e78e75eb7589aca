#include "drawing/frames/PixelRows.h"

#include <cstring>

namespace framepen {
namespace {

inline uint32_t Word(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }
inline void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// The 24-bit bytes blue, green, red of a 5-5-5 word, each channel shifted up by three bits, in
// the low 24 bits.
inline uint32_t Expand555(uint32_t v) { return (v & 0x1F) << 3 | (v & 0x3E0) << 6 | (v & 0x7C00) << 9; }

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

void Row16To24(const uint8_t* s, uint8_t* d, int width) {
  int j = 0;
  // Four pixels make three whole 32-bit words of output.
  for (; j + 4 <= width; j += 4, s += 8, d += 12) {
    const uint32_t a = Expand555(Word(s)), b = Expand555(Word(s + 2));
    const uint32_t c = Expand555(Word(s + 4)), e = Expand555(Word(s + 6));
    const uint32_t w0 = a | b << 24, w1 = b >> 8 | c << 16, w2 = c >> 16 | e << 8;
    uint8_t out[12];
    for (int k = 0; k < 4; ++k) {
      out[k] = static_cast<uint8_t>(w0 >> (8 * k));
      out[4 + k] = static_cast<uint8_t>(w1 >> (8 * k));
      out[8 + k] = static_cast<uint8_t>(w2 >> (8 * k));
    }
    std::memcpy(d, out, sizeof out);
  }
  for (; j < width; ++j, s += 2, d += 3) {
    const uint32_t v = Expand555(Word(s));
    d[0] = static_cast<uint8_t>(v);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v >> 16);
  }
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
    if (index < 0) index = nearest((v >> 10) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
    d[j] = static_cast<uint8_t>(index);
  }
}

void Row24To8(const uint8_t* s, uint8_t* d, int width, NearestIndexMap& nearest) {
  for (int j = 0; j < width; ++j, s += 3) d[j] = nearest(s[2], s[1], s[0]);
}

}  // namespace framepen
