// The imaging library's own image: DIB-ordered rows (bottom row first, padded to 4 bytes) and,
// at 8 bits or fewer, a palette.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/imaging.h"

namespace kv::imaging {

using Bytes = std::vector<uint8_t>;

struct Raster {
  int width = 0;
  int height = 0;
  int bpp = 0;
  size_t stride = 0;
  Bytes bits;
  std::vector<IMGPALENTRY> palette;

  // Row y counted from the top of the picture.
  uint8_t* Top(int y) { return bits.data() + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* Top(int y) const { return bits.data() + static_cast<size_t>(height - 1 - y) * stride; }
  // Palette index of pixel x in a row of 1, 4 or 8 bits.
  int Index(const uint8_t* row, int x) const;
  void SetIndex(uint8_t* row, int x, int index) const;
};

bool ValidDepth(int bpp);
size_t Stride(int width, int bpp);
// IMG_SUCCESS, or the error for a size past the limits (or not positive).
int CheckSize(long long width, long long height, int bpp);
// A zeroed raster with a black palette of 2^bpp entries at 8 bits or fewer. Throws std::bad_alloc.
Raster MakeRaster(int width, int height, int bpp);

}  // namespace kv::imaging
