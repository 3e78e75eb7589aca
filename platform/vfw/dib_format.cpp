/*
 * Judges and measures DIB headers before anything reads past them. IsUsableHeader has to pass
 * first, because the other functions take the header's fields as they are.
 */
#include "platform/vfw/dib_format.h"

#include <climits>

namespace kv::vfw {

bool IsUsableHeader(const BITMAPINFOHEADER* h) {
  // INT32_MIN is refused because AbsHeight could not negate it.
  return h && h->biSize >= sizeof(BITMAPINFOHEADER) && h->biSize <= kMaxHeaderSize && h->biWidth > 0 &&
         h->biHeight != 0 && h->biHeight != INT32_MIN;
}

bool IsUncompressed(const BITMAPINFOHEADER& h) { return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS; }

int ColorCount(const BITMAPINFOHEADER& h) {
  if (h.biBitCount <= 8) {
    const DWORD full = DWORD{1} << h.biBitCount;
    return static_cast<int>(h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full);
  }
  return static_cast<int>(h.biClrUsed < 256 ? h.biClrUsed : 256);
}

size_t FormatSize(const BITMAPINFOHEADER& h) {
  size_t n = h.biSize;
  // Below 52 bytes the three colour masks follow the header instead of lying inside it.
  if (h.biCompression == BI_BITFIELDS && h.biSize < 52) n += 12;
  return n + sizeof(RGBQUAD) * static_cast<size_t>(ColorCount(h));
}

}  // namespace kv::vfw
