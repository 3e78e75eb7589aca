/*
 * Checks that a block of memory holds a 24-bit bottom-up DIB and copies whole rows between it and
 * a plug-in's buffers. DescribeBandImage has to succeed first, since the BandImage it fills gives
 * the row copies their pixel pointer, stride and bounds. Reading and writing share one row walk,
 * so clipping and flipping are the same for both and just the direction of the copy differs.
 */
#include "filterhost/BandTransfer.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/dib.h"

bool DescribeBandImage(void* dib, size_t blockSize, BandImage* out) {
  if (!dib || blockSize < sizeof(BITMAPINFOHEADER)) return false;
  const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > blockSize) return false;
  if (h->biBitCount != 24) return false;
  // A negative biHeight, which marks a top-down DIB, fails here too; the row flip in eachRow
  // depends on that.
  if (h->biWidth < 1 || h->biWidth > kMaxBandImageSide || h->biHeight < 1 || h->biHeight > kMaxBandImageSide)
    return false;
  const size_t colours = h->biClrUsed;  // a 24-bit DIB has a colour table only when biClrUsed says so
  // Rounds up to a multiple of 4: width 5 gives 15 bytes, 15 + 3 = 18, masked to 16.
  const size_t stride = (static_cast<size_t>(h->biWidth) * 3 + 3) & ~size_t{3};
  const size_t offset = h->biSize;
  // The colour table must fit before its size is added, or blockSize - pixels below would wrap
  // around to a huge value.
  if (colours > (blockSize - offset) / sizeof(RGBQUAD)) return false;
  const size_t pixels = offset + colours * sizeof(RGBQUAD);
  if (stride * static_cast<size_t>(h->biHeight) > blockSize - pixels) return false;
  out->bits = static_cast<BYTE*>(dib) + pixels;
  out->width = h->biWidth;
  out->height = h->biHeight;
  out->stride = stride;
  return true;
}

int BandRows(const Rect& r) { return r.bottom > r.top ? r.bottom - r.top : 0; }

bool BandInsideImage(const BandImage& image, const Rect& r) {
  if (BandRows(r) == 0) return true;
  return r.top >= 0 && r.bottom <= image.height;
}

namespace {

// Calls move(DIB row, buffer row k) for each row of r inside the image.
template <class Move>
void eachRow(const BandImage& image, const Rect& r, Move move) {
  if (!IsRectPending(r)) return;
  const int first = std::max<int>(r.top, 0);
  const int end = std::min<int>(r.bottom, image.height);
  for (int row = first; row < end; ++row) {
    BYTE* dibRow = image.bits + static_cast<size_t>(image.height - 1 - row) * image.stride;
    // The buffer row counts from r.top even when the walk starts lower: with top = -2, image row 0
    // belongs to buffer row 2.
    move(dibRow, static_cast<size_t>(row - r.top));
  }
}

}  // namespace

void ReadBand(const BandImage& image, const Rect& r, BYTE* buffer, size_t rowBytes) {
  const size_t n = static_cast<size_t>(image.width) * 3;
  eachRow(image, r, [&](BYTE* dibRow, size_t k) { std::memcpy(buffer + k * rowBytes, dibRow, n); });
}

// Copies width * 3 bytes a row, so the padding at the end of a DIB row keeps its old contents.
void WriteBand(const BandImage& image, const Rect& r, const BYTE* buffer, size_t rowBytes) {
  const size_t n = static_cast<size_t>(image.width) * 3;
  eachRow(image, r, [&](BYTE* dibRow, size_t k) { std::memcpy(dibRow, buffer + k * rowBytes, n); });
}
