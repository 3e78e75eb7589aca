// What DrawDib reads from a DIB header: its checks, the size of its colour table and where its
// pixels start in a packed DIB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/dib.h"

namespace kv::vfw {

// Largest header DrawDib accepts (BITMAPINFOHEADER and its later, longer forms).
inline constexpr DWORD kMaxHeaderSize = 4096;

// A header DrawDib can look at: BITMAPINFOHEADER or longer, a positive width, a nonzero height.
bool IsUsableHeader(const BITMAPINFOHEADER* h);
// BI_RGB and BI_BITFIELDS are drawn as they are; everything else goes through a decompressor.
bool IsUncompressed(const BITMAPINFOHEADER& h);
// Entries in the colour table: biClrUsed (at most 256), or 2^bits for 8 bits or less.
int ColorCount(const BITMAPINFOHEADER& h);
// Header, masks and colour table: the bytes of the format before the pixels of a packed DIB.
size_t FormatSize(const BITMAPINFOHEADER& h);
// The colour table behind the header.
inline const RGBQUAD* ColorTable(const BITMAPINFOHEADER& h) {
  const auto* p = reinterpret_cast<const uint8_t*>(&h) + h.biSize;
  if (h.biCompression == BI_BITFIELDS && h.biSize < 52) p += 12;
  return reinterpret_cast<const RGBQUAD*>(p);
}
inline LONG AbsHeight(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }
inline size_t RowBytes(LONG width, int bits) { return static_cast<size_t>(WIDTHBYTES(int64_t{width} * bits)); }

}  // namespace kv::vfw
