// One row of pixels from one DIB format to another. Rows hold `width` pixels; the bytes that pad a
// destination row are never written.
#pragma once

#include <cstdint>

#include "drawing/frames/NearestIndexMap.h"
#include "platform/kernel/dib.h"

namespace framepen {

// An 8-bit source's colour table; an index at or beyond its size reads entry 0.
struct SourceTable {
  const RGBQUAD* entries;
  int size;
  const RGBQUAD& operator[](uint8_t i) const { return entries[i < size ? i : 0]; }
};

// 5-5-5 words: red in bits 10-14, green in 5-9, blue in 0-4; bit 15 written as 0.
inline uint16_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

void Row8To16(const uint8_t* s, uint8_t* d, int width, const SourceTable& table);
void Row8To24(const uint8_t* s, uint8_t* d, int width, const SourceTable& table);
void Row16To24(const uint8_t* s, uint8_t* d, int width);
void Row24To16(const uint8_t* s, uint8_t* d, int width);
// To 8 bits: through the index of each colour-table entry (8-bit), through a cache of the index of
// each 5-5-5 colour (-1 until first met) filled from the nearest-index map (16-bit), or through the
// map itself (24-bit).
void Row8To8(const uint8_t* s, uint8_t* d, int width, const uint8_t* indexOf);
void Row16To8(const uint8_t* s, uint8_t* d, int width, int16_t* indexOf555, NearestIndexMap& nearest);
void Row24To8(const uint8_t* s, uint8_t* d, int width, NearestIndexMap& nearest);

}  // namespace framepen
