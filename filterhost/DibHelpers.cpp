/*
 * Tells the two header kinds apart by the size field both begin with; any size but the core
 * header's is read as an info header. The colour count gives the table size, which with the header
 * size locates the pixels.
 */
#include "filterhost/DibHelpers.h"

namespace {

bool isCore(const void* dib) { return static_cast<const BITMAPINFOHEADER*>(dib)->biSize == sizeof(BITMAPCOREHEADER); }

}  // namespace

LONG DibWidth(const void* dib) {
  if (isCore(dib)) return static_cast<int16_t>(static_cast<const BITMAPCOREHEADER*>(dib)->bcWidth);
  return static_cast<const BITMAPINFOHEADER*>(dib)->biWidth;
}

LONG DibHeight(const void* dib) {
  if (isCore(dib)) return static_cast<int16_t>(static_cast<const BITMAPCOREHEADER*>(dib)->bcHeight);
  return static_cast<const BITMAPINFOHEADER*>(dib)->biHeight;
}

DWORD DibNumColors(const void* dib) {
  WORD bits;
  if (isCore(dib)) {
    bits = static_cast<const BITMAPCOREHEADER*>(dib)->bcBitCount;
  } else {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    // Comes before the bit count, so a 24-bit image can have a colour table too.
    if (h->biClrUsed) return h->biClrUsed;
    bits = h->biBitCount;
  }
  switch (bits) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

DWORD DibPaletteSize(const void* dib) {
  return DibNumColors(dib) * static_cast<DWORD>(isCore(dib) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
}

BYTE* DibBits(void* dib) {
  // An 8-bit image with biClrUsed 0 has its pixels at 40 + 256 * 4 = 1064.
  return static_cast<BYTE*>(dib) + static_cast<const BITMAPINFOHEADER*>(dib)->biSize + DibPaletteSize(dib);
}
