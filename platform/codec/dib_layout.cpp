/*
 * Validates a DIB header and derives the layout that decoders and encoders size their buffers and
 * reads from. Fields are tested before any arithmetic uses them, so later steps can't wrap or
 * overflow. The compression value is passed on unjudged.
 */
#include "platform/codec/dib_layout.h"

#include "platform/codec/codec.h"

namespace kv::codec {

std::optional<DibLayout> CheckDibHeader(const BITMAPINFOHEADER* in, size_t inSize) {
  if (in == nullptr || inSize < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  if (in->biSize < sizeof(BITMAPINFOHEADER) || in->biSize > inSize) return std::nullopt;
  if (in->biPlanes != 1) return std::nullopt;
  if (in->biWidth <= 0 || in->biWidth > kMaxFrameDim) return std::nullopt;
  // The lower bound also keeps the negation of biHeight below from overflowing.
  if (in->biHeight == 0 || in->biHeight < -kMaxFrameDim || in->biHeight > kMaxFrameDim) return std::nullopt;
  if (in->biSizeImage > kMaxFrameBytes) return std::nullopt;
  switch (in->biBitCount) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }

  DibLayout l;
  l.width = in->biWidth;
  l.topDown = in->biHeight < 0;
  l.height = l.topDown ? -in->biHeight : in->biHeight;
  l.bitCount = in->biBitCount;
  l.compression = in->biCompression;
  l.tableOffset = in->biSize;
  if (l.bitCount <= 8 && l.bitCount > 0) {
    const size_t max = size_t{1} << l.bitCount;
    if (in->biClrUsed > max) return std::nullopt;
    // Zero means a full table: 256 entries at 8 bits, 16 at 4 bits.
    l.colors = in->biClrUsed ? in->biClrUsed : max;
  } else {
    // Deeper formats may carry an optional table; it is never used for decoding.
    if (in->biClrUsed > 256) return std::nullopt;
    l.colors = in->biClrUsed;
  }
  // The subtraction cannot wrap, because biSize was checked against inSize above.
  if (l.colors * sizeof(RGBQUAD) > inSize - l.tableOffset) {
    if (l.bitCount > 8) {
      l.colors = 0;  // an optional table that is not there
    } else {
      return std::nullopt;
    }
  }
  // Depth 0 is measured as if it were 24 bits, so the stride is never zero.
  const int bits = l.bitCount ? l.bitCount : 24;
  l.stride = DibStride(l.width, bits);
  l.imageBytes = l.stride * static_cast<size_t>(l.height);
  return l;
}

}  // namespace kv::codec
