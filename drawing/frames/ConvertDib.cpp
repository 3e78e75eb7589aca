/*
 * Rewrites the pixels of one DIB at the depth of another of equal size, or only computes the
 * destination's byte size when it has no bits. ConvertDib checks the headers and branches on the
 * destination depth: 8-bit output goes through a GDI palette and a nearest-colour map, 16- and
 * 24-bit output is copied or repacked. Both paths pick a row function by source depth and let
 * ForEachRow step through the buffers. The caller provides both buffers, each at least stride
 * times height bytes long, as no buffer length is passed in.
 */
#include "drawing/frames/ConvertDib.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "drawing/frames/NearestIndexMap.h"
#include "drawing/frames/PixelRows.h"
#include "platform/gdi/gdi.h"

namespace framepen {
namespace {

constexpr int kMaxEntries = 256;

// ((biWidth x biBitCount + 31) / 32) x 4, as the 32-bit arithmetic gives it for valid sizes.
int64_t Stride(const BITMAPINFOHEADER& h) { return (int64_t{h.biWidth} * h.biBitCount + 31) / 32 * 4; }

// The colour table starts 40 bytes after the header, whatever biSize says.
const RGBQUAD* Table(const BITMAPINFOHEADER& h) {
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(&h) + sizeof(BITMAPINFOHEADER));
}

// Entries of a colour table: biClrUsed by its low 16 bits, 256 when that is 0; at most 256.
int TableSize(const BITMAPINFOHEADER& h) {
  const int n = static_cast<int>(h.biClrUsed & 0xFFFF);
  return n == 0 || n > kMaxEntries ? kMaxEntries : n;
}

bool IsConvertedDepth(int bits) { return bits == 8 || bits == 16 || bits == 24; }

// The logical palette of an 8-bit destination, deleted when the conversion ends.
class DestinationPalette {
 public:
  explicit DestinationPalette(const BITMAPINFOHEADER& dst) {
    // palNumEntries: biClrUsed (its low 16 bits) or 256 when it is 0; the table has room for 256.
    const int count = dst.biClrUsed ? std::min<int>(dst.biClrUsed & 0xFFFF, kMaxEntries) : kMaxEntries;
    // LOGPALETTE already contains one entry, so this block holds 256 entries with one to spare.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * kMaxEntries);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(count);
    const RGBQUAD* table = Table(dst);
    for (int k = 0; k < count; ++k)
      lp->palPalEntry[k] = PALETTEENTRY{table[k].rgbRed, table[k].rgbGreen, table[k].rgbBlue, 0};
    // CreatePalette copies the entries, so the block may go at the end of the constructor. On
    // failure hpal_ is null, and ok() has to be tested before Entries().
    hpal_ = CreatePalette(lp);
  }
  ~DestinationPalette() {
    if (hpal_) DeleteObject(hpal_);
  }
  // A copy would delete the same palette a second time.
  DestinationPalette(const DestinationPalette&) = delete;
  DestinationPalette& operator=(const DestinationPalette&) = delete;

  bool ok() const { return hpal_ != nullptr; }
  // The entries as the palette holds them: what GetNearestPaletteIndex searches.
  std::vector<PALETTEENTRY> Entries() const {
    // The first call, with no buffer, returns the entry count; the second fills the vector, and
    // the resize trims it to what was really copied.
    std::vector<PALETTEENTRY> e(GetPaletteEntries(hpal_, 0, 0, nullptr));
    e.resize(GetPaletteEntries(hpal_, 0, static_cast<UINT>(e.size()), e.data()));
    return e;
  }

 private:
  HPALETTE hpal_ = nullptr;
};

// Walks the rows, row i of the source into row i of the destination.
template <class RowFn>
void ForEachRow(const BITMAPINFOHEADER& dst, uint8_t* dstBits, const BITMAPINFOHEADER& src, const uint8_t* srcBits,
                RowFn row) {
  // The strides differ with depth even at equal width: 5 pixels take 8 bytes a row at 8 bits and
  // 16 bytes at 24 bits.
  const int64_t dstStride = Stride(dst), srcStride = Stride(src);
  const int width = dst.biWidth;
  for (int64_t i = 0; i < dst.biHeight; ++i) row(srcBits + i * srcStride, dstBits + i * dstStride, width);
}

DRAWERR ConvertTo8(const BITMAPINFOHEADER& dst, uint8_t* dstBits, const BITMAPINFOHEADER& src, const uint8_t* srcBits) {
  // The palette is made before the source is checked, so a palette failure is reported ahead of an
  // unsupported source depth or missing source bits.
  DestinationPalette palette(dst);
  if (!palette.ok()) return DRAWERR_FAILED;
  if (!IsConvertedDepth(src.biBitCount)) return DRAWERR_UNSUPPORTED;
  if (!srcBits) return DRAWERR_FAILED;
  if (dst.biWidth <= 0 || dst.biHeight <= 0) return DRAWERR_OK;
  NearestIndexMap nearest(palette.Entries());
  switch (src.biBitCount) {
    case 8: {
      const SourceTable table{Table(src), TableSize(src)};
      uint8_t indexOf[kMaxEntries];
      // All 256 byte values get an index, also those beyond the source table, which take entry 0's
      // colour. The row loop can then look up any pixel without a range check.
      for (int i = 0; i < kMaxEntries; ++i) {
        const RGBQUAD& q = table[static_cast<uint8_t>(i)];
        indexOf[i] = nearest(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      ForEachRow(dst, dstBits, src, srcBits, [&](const uint8_t* s, uint8_t* d, int w) { Row8To8(s, d, w, indexOf); });
      break;
    }
    case 16: {
      // One slot for each of the 32768 colours, shared by all rows, so a colour is looked up once
      // per image. The slots are 16 bits wide because -1 must stay distinct from the indices 0 to
      // 255.
      std::vector<int16_t> indexOf555(size_t{1} << 15, -1);
      ForEachRow(dst, dstBits, src, srcBits,
                 [&](const uint8_t* s, uint8_t* d, int w) { Row16To8(s, d, w, indexOf555.data(), nearest); });
      break;
    }
    default:
      ForEachRow(dst, dstBits, src, srcBits, [&](const uint8_t* s, uint8_t* d, int w) { Row24To8(s, d, w, nearest); });
      break;
  }
  return DRAWERR_OK;
}

DRAWERR ConvertTo16Or24(const BITMAPINFOHEADER& dst, uint8_t* dstBits, const BITMAPINFOHEADER& src,
                        const uint8_t* srcBits) {
  if (!IsConvertedDepth(src.biBitCount)) return DRAWERR_UNSUPPORTED;
  if (!srcBits) return DRAWERR_FAILED;
  if (dst.biWidth <= 0 || dst.biHeight <= 0) return DRAWERR_OK;
  // Equal width and depth mean equal strides, so the whole image is copied at once, row padding
  // and bit 15 of 16-bit pixels included. The two buffers must not overlap.
  if (src.biBitCount == dst.biBitCount) {
    std::memcpy(dstBits, srcBits, static_cast<size_t>(dst.biHeight * Stride(dst)));
    return DRAWERR_OK;
  }
  const SourceTable table{Table(src), TableSize(src)};
  const bool to16 = dst.biBitCount == 16;
  switch (src.biBitCount) {
    case 8:
      ForEachRow(dst, dstBits, src, srcBits, [&](const uint8_t* s, uint8_t* d, int w) {
        to16 ? Row8To16(s, d, w, table) : Row8To24(s, d, w, table);
      });
      break;
    // Equal depths have returned above, so a 16-bit source here means a 24-bit destination, and
    // the default case is 24 to 16 bits.
    case 16:
      ForEachRow(dst, dstBits, src, srcBits, Row16To24);
      break;
    default:
      ForEachRow(dst, dstBits, src, srcBits, Row24To16);
      break;
  }
  return DRAWERR_OK;
}

}  // namespace

DRAWERR ConvertDib(BITMAPINFOHEADER* dst, void* dstBits, const BITMAPINFOHEADER* src, const void* srcBits) {
  if (!dst || !src) return DRAWERR_FAILED;
  // The heights are compared with their sign, so 240 and -240 do not match. This comes before the
  // size query, which therefore needs a matching source header too.
  if (dst->biWidth != src->biWidth || dst->biHeight != src->biHeight) return DRAWERR_BADSIZE;
  // The destination depth is not checked yet, so a query succeeds for other depths as well. For
  // 320 x 240 at 24 bits the stride is 960 and the result 230400.
  if (!dstBits) {
    // A size query: the 32-bit product.
    dst->biSizeImage = static_cast<DWORD>(static_cast<uint64_t>(int64_t{dst->biHeight} * Stride(*dst)));
    return DRAWERR_OK;
  }
  auto* out = static_cast<uint8_t*>(dstBits);
  const auto* in = static_cast<const uint8_t*>(srcBits);
  switch (dst->biBitCount) {
    case 8:
      return ConvertTo8(*dst, out, *src, in);
    case 16:
    case 24:
      return ConvertTo16Or24(*dst, out, *src, in);
    default:
      return DRAWERR_UNSUPPORTED;
  }
}

}  // namespace framepen
