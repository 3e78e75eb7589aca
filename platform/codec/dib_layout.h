// Checked layout of a DIB header: row sizes, colour table, image size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/kernel/dib.h"

namespace kv::codec {

struct DibLayout {
  LONG width = 0;
  LONG height = 0;       // always positive
  bool topDown = false;  // biHeight was negative
  int bitCount = 0;
  DWORD compression = 0;
  size_t colors = 0;       // colour table entries that follow the header
  size_t tableOffset = 0;  // bytes from the header to the colour table (biSize)
  size_t stride = 0;       // bytes per row, padded to 32 bits
  size_t imageBytes = 0;   // stride * height
};

// Bytes per row of a bottom-up DIB of this width and depth, padded to 32 bits.
inline size_t DibStride(LONG width, int bitCount) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

// Checks the header fields shared by every format (size, planes, width, height against the
// frame cap, colour table against inSize) and returns the layout; nullopt when invalid.
// Compression-specific checks (bit counts) are left to the caller.
std::optional<DibLayout> CheckDibHeader(const BITMAPINFOHEADER* in, size_t inSize);

}  // namespace kv::codec
