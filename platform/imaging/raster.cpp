/*
 * Does the pixel and size arithmetic behind Raster: packing palette indices into rows, computing
 * row lengths, checking limits and creating images. MakeRaster checks nothing itself, so sizes
 * that come from a file go through CheckSize first.
 */
#include "platform/imaging/raster.h"

namespace kv::imaging {

int Raster::Index(const uint8_t* row, int x) const {
  switch (bpp) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default:
      return row[x];
  }
}

void Raster::SetIndex(uint8_t* row, int x, int index) const {
  switch (bpp) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(index & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      int shift = (x & 1) ? 0 : 4;
      // Even pixels use the high four bits; the neighbour's half is kept.
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | ((index & 0xF) << shift));
      break;
    }
    default:
      row[x] = static_cast<uint8_t>(index);
  }
}

bool ValidDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Rounds up to whole 32-bit units: 10 pixels at 1 bit take 4 bytes.
size_t Stride(int width, int bpp) { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }

int CheckSize(long long width, long long height, int bpp) {
  if (!ValidDepth(bpp) || width <= 0 || height <= 0) return IMG_ERROR_INVALIDARG;
  // Each side can pass while the product fails: 16384 x 4096 is 2^26 pixels, over the 2^25 limit.
  if (width > IMG_MAX_DIMENSION || height > IMG_MAX_DIMENSION || width * height > IMG_MAX_PIXELS)
    return IMG_ERROR_TOOLARGE;
  return IMG_SUCCESS;
}

Raster MakeRaster(int width, int height, int bpp) {
  Raster r;
  r.width = width;
  r.height = height;
  r.bpp = bpp;
  r.stride = Stride(width, bpp);
  r.bits.assign(r.stride * static_cast<size_t>(height), 0);
  if (bpp <= 8) r.palette.assign(size_t{1} << bpp, IMGPALENTRY{0, 0, 0, 0});
  return r;
}

}  // namespace kv::imaging
