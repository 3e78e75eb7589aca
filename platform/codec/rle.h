// RLE4 and RLE8 DIB decoding, bounded by the frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::codec {

// Draws an RLE8 (bitCount 8) or RLE4 (bitCount 4) frame over `bits`, a bottom-up DIB of the
// given width, height and row stride at the same depth. Pixels not drawn keep their values,
// so a delta frame drawn over the previous frame gives the new one. Runs past the end of a row
// are clipped, rows past the top are dropped; the end of the data ends the frame. Returns
// false when an escape is cut off by the end of the data.
bool DecodeRle(const uint8_t* src, size_t size, int bitCount, int width, int height, uint8_t* bits, size_t stride);

}  // namespace kv::codec
