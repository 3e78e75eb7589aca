// Device-independent bitmaps: reading and writing DIB pixels to and from bitmaps and DCs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/color.h"
#include "platform/gdi/raster.h"

using namespace kv::gdi;
using kv::screen::PixelFormat;
using kv::screen::Surface;

namespace {

constexpr int kMaxDibSide = 65535;

// A checked DIB header: the layout of its pixels and its colour table.
struct Dib {
  // ParseDib leaves both sides positive; the sign of the header's height moves into topDown.
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bpp = 0;
  size_t stride = 0;
  int colors = 0;                  // entries in the colour table
  const uint8_t* table = nullptr;  // RGBQUAD, RGBTRIPLE (core headers) or WORD indices
  bool core = false;
  uint32_t masks[3] = {0, 0, 0};  // 16 and 32 bits: red, green, blue

  // Row r counted from the top of an image whose every scan line is present.
  const uint8_t* Row(const void* bits, int r) const {
    int mem = topDown ? r : height - 1 - r;
    return static_cast<const uint8_t*>(bits) + stride * static_cast<size_t>(mem);
  }
  // Scan line k as stored: k = 0 is the first row in memory (the bottom row of a bottom-up DIB).
  int TopRowOfScan(int k) const { return topDown ? k : height - 1 - k; }
};

// Fills d from a packed header and accepts what the readers below can handle. On false, d may be
// half filled and must not be used. The table pointer refers into info, which must therefore
// outlive d.
bool ParseDib(const BITMAPINFO* info, UINT usage, Dib& d) {
  if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(info);
  DWORD size = info->bmiHeader.biSize;
  DWORD compression = BI_RGB;
  DWORD clrUsed = 0;
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    d.core = true;
    d.width = c->bcWidth;
    d.height = c->bcHeight;
    d.bpp = c->bcBitCount;
    if (c->bcPlanes != 1) return false;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 4096) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    d.width = h.biWidth;
    d.topDown = h.biHeight < 0;
    // Negating INT32_MIN would overflow, so it is refused before the sign is dropped.
    if (h.biHeight == INT32_MIN) return false;
    d.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    d.bpp = h.biBitCount;
    compression = h.biCompression;
    clrUsed = h.biClrUsed;
    if (h.biPlanes != 1) return false;
  } else {
    return false;
  }
  // The product is taken in 64 bits because two sides of 65535 would overflow an int.
  if (d.width < 1 || d.height < 1 || d.width > kMaxDibSide || d.height > kMaxDibSide ||
      int64_t{d.width} * d.height > kMaxBitmapPixels)
    return false;
  switch (d.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  const uint8_t* after = base + size;
  if (compression == BI_BITFIELDS) {
    if (d.bpp != 16 && d.bpp != 32) return false;
    const uint8_t* m = size >= 52 ? base + 40 : after;  // V4/V5 headers hold the masks
    for (int i = 0; i < 3; ++i) std::memcpy(&d.masks[i], m + 4 * i, 4);
    // A 40-byte header is followed by three masks, which push the colour table 12 bytes further
    // on.
    if (size < 52) after += 12;
    // Channel looks for the lowest set bit and would not stop properly on a zero mask.
    if (!d.masks[0] || !d.masks[1] || !d.masks[2]) return false;
  } else if (compression == BI_RGB) {
    if (d.bpp == 16) {
      d.masks[0] = 0x7C00;
      d.masks[1] = 0x03E0;
      d.masks[2] = 0x001F;
    } else if (d.bpp == 32) {
      d.masks[0] = 0xFF0000;
      d.masks[1] = 0xFF00;
      d.masks[2] = 0xFF;
    }
  } else {
    return false;  // RLE is decoded by the AVI layer before it reaches GDI
  }
  if (d.bpp <= 8) {
    int maxColors = 1 << d.bpp;
    // A zero or too large count means a full table: at 8 bits, 0 and 300 both give 256, while 10
    // stays 10.
    d.colors = clrUsed && clrUsed < static_cast<DWORD>(maxColors) ? static_cast<int>(clrUsed) : maxColors;
  }
  d.table = after;
  // Rows are padded to 32 bits: 10 pixels at 24 bits are 240 bits, stored in 32 bytes.
  d.stride = static_cast<size_t>(WIDTHBYTES(static_cast<int64_t>(d.width) * d.bpp));
  return true;
}

// Core tables hold 3 bytes per entry and the others 4, both in blue, green, red order. Not for
// DIB_PAL_COLORS, whose table holds WORD indices.
uint32_t TableRgb(const Dib& d, int i) {
  if (d.core) {
    const uint8_t* t = d.table + 3 * i;
    return (uint32_t{t[2]} << 16) | (uint32_t{t[1]} << 8) | t[0];
  }
  const uint8_t* t = d.table + 4 * i;
  return (uint32_t{t[2]} << 16) | (uint32_t{t[1]} << 8) | t[0];
}

// Extracts one colour channel and scales it to 8 bits. The mask must not be zero. With mask 0x7C00
// and v = 0x4000 the field is 0x10, 5 bits wide; shifted to 0x80 and joined with 0x80 >> 5 it
// gives 0x84. A full field of 0x1F gives 0xFF.
uint32_t Channel(uint32_t v, uint32_t mask) {
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t m = mask >> shift;
  uint32_t c = (v >> shift) & m;
  int bits = 0;
  while ((m >> bits) & 1) ++bits;
  if (bits >= 8) return c >> (bits - 8);
  // Widen by repeating the top bits.
  uint32_t out = c << (8 - bits);
  for (int have = bits; have < 8; have += bits) out |= out >> bits;
  return out & 0xFF;
}

// Reads n pixels of a row from column x: colour-table indices for <= 8 bits, RGB otherwise.
void ReadDibRow(const Dib& d, const uint8_t* row, int x, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    int c = x + i;
    switch (d.bpp) {
      case 1:
        // The leftmost pixel is the top bit: column 10 is byte 1, shift 5.
        out[i] = (row[c / 8] >> (7 - c % 8)) & 1;
        break;
      case 4:
        out[i] = (row[c / 2] >> (c % 2 ? 0 : 4)) & 0xF;
        break;
      case 8:
        out[i] = row[c];
        break;
      case 16: {
        uint32_t v = row[2 * c] | (uint32_t{row[2 * c + 1]} << 8);
        out[i] = Channel(v, d.masks[0]) << 16 | Channel(v, d.masks[1]) << 8 | Channel(v, d.masks[2]);
        break;
      }
      case 24:
        out[i] = row[3 * c] | (uint32_t{row[3 * c + 1]} << 8) | (uint32_t{row[3 * c + 2]} << 16);
        break;
      case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * c, 4);
        out[i] = Channel(v, d.masks[0]) << 16 | Channel(v, d.masks[1]) << 8 | Channel(v, d.masks[2]);
        break;
      }
    }
  }
}

// Converts DIB pixels to device values of one surface.
class DibToDevice {
 public:
  // For up to 8 bits the colour table is converted once here, so Row needs just a lookup per
  // pixel. The object keeps a reference to d, which must outlive it.
  DibToDevice(const Dib& d, UINT usage, const DCObject* dc, const Surface& s) : dib_(d), toDev_(s) {
    if (d.bpp > 8) return;
    table_.resize(static_cast<size_t>(d.colors));
    for (int i = 0; i < d.colors; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD idx;
        std::memcpy(&idx, d.table + 2 * i, 2);
        table_[i] = dc ? DeviceColor(*dc, s, PALETTEINDEX(idx)) : 0;
      } else {
        table_[i] = toDev_(TableRgb(d, i));
      }
    }
  }
  void Row(const uint8_t* row, int x, int n, uint32_t* out) {
    ReadDibRow(dib_, row, x, n, out);
    if (dib_.bpp <= 8) {
      // A pixel may exceed a shortened table; it then becomes 0 instead of reading past the end.
      for (int i = 0; i < n; ++i) out[i] = out[i] < table_.size() ? table_[out[i]] : 0;
    } else {
      for (int i = 0; i < n; ++i) out[i] = toDev_(out[i]);
    }
  }

 private:
  const Dib& dib_;
  RgbToDevice toDev_;
  std::vector<uint32_t> table_;
};

void LogDib(DCObject& dc, HDC hdc, kv::screen::DrawCall call, int x, int y, int w, int h, int sx, int sy, int sw,
            int sh, DWORD rop) {
  if (!Recording(dc)) return;
  kv::screen::DrawRecord r;
  r.call = call;
  r.dst = RECT{x, y, Sat(int64_t{x} + w), Sat(int64_t{y} + h)};
  r.src = RECT{sx, sy, Sat(int64_t{sx} + sw), Sat(int64_t{sy} + sh)};
  r.rop = rop;
  Record(dc, HandleValue(hdc), std::move(r));
}

// The surface of image rows [top, top + rows) and columns [left, left + cols) of a DIB, in the
// destination's format.
std::unique_ptr<Surface> Decode(const Dib& d, const void* bits, UINT usage, const DCObject& dc, const Surface& dst,
                                int left, int top, int cols, int rows) {
  // Using the destination's format and table means the later blit has no colours to convert. The
  // caller must already have clipped the rectangle to the image, since Row does not check its
  // range.
  auto s = std::make_unique<Surface>(cols, rows, dst.Format(), dst.Table());
  DibToDevice conv(d, usage, &dc, dst);
  std::vector<uint32_t> buf(static_cast<size_t>(cols));
  for (int y = 0; y < rows; ++y) {
    conv.Row(d.Row(bits, top + y), left, cols, buf.data());
    for (int x = 0; x < cols; ++x) s->Set(x, y, buf[x]);
  }
  return s;
}

}  // namespace

// Writes scan lines into a bitmap with the DIB's top row at the bitmap's top. The return value
// counts the scan lines taken, including those that fall below the bitmap and are skipped; 0 means
// failure or no lines in range.
KVAPI int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                    UINT usage) {
  auto bm = LookupBitmap(hbm);
  Dib d;
  if (!bm || bm->stock || !bits || !ParseDib(info, usage, d)) return 0;
  auto dc = hdc ? LookupDC(hdc) : nullptr;
  if ((hdc && !dc) || (usage == DIB_PAL_COLORS && !dc)) return 0;
  Surface& s = *bm->surface;
  DibToDevice conv(d, usage, dc.get(), s);
  // Summed in 64 bits so that start + lines cannot wrap.
  const int64_t end = std::min<int64_t>(int64_t{start} + lines, d.height);
  const int cols = std::min(d.width, s.Width());
  std::vector<uint32_t> buf(static_cast<size_t>(d.width));
  int done = 0;
  // The caller's bits hold scan lines from `start` on.
  for (int64_t k = start; k < end; ++k, ++done) {
    int r = d.TopRowOfScan(static_cast<int>(k));
    if (r >= s.Height()) continue;
    conv.Row(static_cast<const uint8_t*>(bits) + d.stride * static_cast<size_t>(k - start), 0, cols, buf.data());
    for (int x = 0; x < cols; ++x) s.Set(x, r, buf[x]);
  }
  s.MarkDirty(RECT{0, 0, s.Width(), s.Height()});
  return done;
}

// Works in three ways: a bit count of 0 fills in the header and returns 1; null bits fill in
// header and colour table and return the line count; otherwise pixels are written too. Width and
// height come from the bitmap, so the buffer must fit its real size, whatever the header said.
KVAPI int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto bm = LookupBitmap(hbm);
  auto dc = LookupDC(hdc);
  if (!bm || !dc || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const Surface& s = *bm->surface;
  const int w = s.Width(), ht = s.Height();
  if (h.biBitCount == 0) {
    // The bitmap's own format, without a colour table.
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bm->bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(WIDTHBYTES(w * bm->bitsPixel) * ht);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return 1;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return 0;
  // The sign of the caller's height chooses the row order and is kept when the real height is
  // stored.
  const bool topDown = h.biHeight < 0;
  h.biWidth = w;
  h.biHeight = topDown ? -ht : ht;
  h.biPlanes = 1;
  const size_t stride = static_cast<size_t>(WIDTHBYTES(w * bpp));
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(ht));
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;

  // The colour table of the DIB.
  std::vector<RGBQUAD> table;
  if (bpp == 1) {
    table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (bpp == 4) {
    table.assign(VgaColors().begin(), VgaColors().end());
  } else if (bpp == 8) {
    const auto& src = s.Format() == PixelFormat::Index8 && bm->bitsPixel == 8 ? *s.Table() : DefaultTable256();
    table.assign(src.entries.begin(), src.entries.end());
  }
  const PaletteObject* pal = dc->state.palette.object.get();
  if (usage == DIB_PAL_COLORS && bpp <= 8 && pal && !pal->entries.empty()) {
    // Indices into the DC's palette.
    table.clear();
    // Pixels are matched against just these n entries, so their values index the DC's palette
    // directly. With 20 entries at 8 bits, the table lists 0..19 followed by 236 zeros.
    size_t n = std::min<size_t>(pal->entries.size(), size_t{1} << bpp);
    for (size_t i = 0; i < n; ++i)
      table.push_back(RGBQUAD{pal->entries[i].peBlue, pal->entries[i].peGreen, pal->entries[i].peRed, 0});
    WORD* idx = reinterpret_cast<WORD*>(info->bmiColors);
    for (size_t i = 0; i < (size_t{1} << bpp); ++i) idx[i] = static_cast<WORD>(i < n ? i : 0);
  } else if (bpp <= 8) {
    std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
  }
  uint8_t* colorsEnd = reinterpret_cast<uint8_t*>(info->bmiColors);
  if (h.biCompression == BI_BITFIELDS) {
    // These are the layouts the pixel loop writes: 5-5-5 at 16 bits and 8-8-8 at 32.
    uint32_t masks[3] = {bpp == 16 ? 0x7C00u : 0xFF0000u, bpp == 16 ? 0x03E0u : 0xFF00u, bpp == 16 ? 0x1Fu : 0xFFu};
    std::memcpy(colorsEnd, masks, sizeof masks);
  }
  const int64_t end = std::min<int64_t>(int64_t{start} + lines, ht);
  if (int64_t{start} >= end) return 0;
  if (!bits) return static_cast<int>(end - start);

  // Raw pixels skip the search because their values already index the table handed out. With
  // DIB_PAL_COLORS, 4- and 8-bit pixels are searched, as the table then follows the palette.
  const bool raw = (bpp == 8 && s.Format() == PixelFormat::Index8 && bm->bitsPixel == 8 && usage == DIB_RGB_COLORS) ||
                   (bpp == 1 && s.Format() == PixelFormat::Mono) ||
                   (bpp == 4 && bm->bitsPixel == 4 && usage == DIB_RGB_COLORS);
  // Nearest table entries, cached per colour.
  std::vector<std::pair<uint32_t, uint8_t>> cache(4096, {0xFFFFFFFFu, 0});
  auto nearest = [&](uint32_t rgb) -> uint32_t {
    // The start key 0xFFFFFFFF cannot equal a 0x00RRGGBB colour, so fresh slots miss. Two colours
    // sharing a slot replace each other.
    auto& c = cache[(rgb ^ (rgb >> 12)) & 4095];
    if (c.first != rgb)
      c = {rgb, static_cast<uint8_t>(NearestIndex(table.data(), static_cast<int>(table.size()), rgb))};
    return c.second;
  };
  for (int64_t k = start; k < end; ++k) {
    int r = topDown ? static_cast<int>(k) : ht - 1 - static_cast<int>(k);
    uint8_t* out = static_cast<uint8_t*>(bits) + stride * static_cast<size_t>(k - start);
    // Cleared first because 1- and 4-bit pixels are ORed in; this also zeroes the row padding.
    std::memset(out, 0, stride);
    for (int x = 0; x < w; ++x) {
      uint32_t v = s.Get(x, r);
      uint32_t rgb = s.ToRgb(v);
      switch (bpp) {
        case 1:
          out[x / 8] |= static_cast<uint8_t>(((raw ? v : nearest(rgb)) & 1) << (7 - x % 8));
          break;
        case 4:
          out[x / 2] |= static_cast<uint8_t>(((raw ? v : nearest(rgb)) & 0xF) << (x % 2 ? 0 : 4));
          break;
        case 8:
          out[x] = static_cast<uint8_t>(raw ? v : nearest(rgb));
          break;
        case 16: {
          // Keeps the top 5 bits of each channel: 0xFF8040 gives 0x1F, 0x10 and 0x08, packed as
          // 0x7E08.
          uint16_t p =
              static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F));
          out[2 * x] = static_cast<uint8_t>(p);
          out[2 * x + 1] = static_cast<uint8_t>(p >> 8);
          break;
        }
        case 24:
          out[3 * x] = static_cast<uint8_t>(rgb);
          out[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
          out[3 * x + 2] = static_cast<uint8_t>(rgb >> 16);
          break;
        case 32:
          std::memcpy(out + 4 * x, &rgb, 4);
          break;
      }
    }
  }
  return static_cast<int>(end - start);
}

// Makes a bitmap in the format of the DC, or of the screen when hdc is null; the header supplies
// just the size. The bits are used when CBM_INIT is set, and if SetDIBits then takes no lines the
// bitmap is deleted and null returned.
KVAPI HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                             const BITMAPINFO* info, UINT usage) {
  if (!header || header->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (header->biHeight == INT32_MIN || w <= 0 || h <= 0) return nullptr;
  std::shared_ptr<kv::screen::ColorTable> table;
  int depth = 32;
  if (hdc) {
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    depth = CompatibleDepth(*dc, table);
  } else {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // The looked-up pointer ends with the if, so it holds no reference when DeleteDC runs.
    if (auto dc = LookupDC(screen)) depth = CompatibleDepth(*dc, table);
    DeleteDC(screen);
  }
  HBITMAP bm = InsertBitmap(MakeBitmap(w, h, depth, depth == 8 ? table : nullptr));
  if (bm && (init & CBM_INIT) && bits && info) {
    if (SetDIBits(hdc, bm, 0, static_cast<UINT>(h), bits, info, usage) == 0) {
      DeleteObject(bm);
      return nullptr;
    }
  }
  return bm;
}

// Copies pixels one to one: the mapping mode places the corner but does not scale the image. The
// scan lines on hand may cover part of the rectangle, so the matching destination rows are worked
// out first and the rest left alone. A successful call returns the number of scan lines in range,
// not the rows drawn.
KVAPI int SetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int xSrc, int ySrc, UINT start, UINT scans,
                            const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = LookupDC(hdc);
  Dib d;
  if (!dc || !bits || !ParseDib(info, usage, d) || w <= 0 || h <= 0) return 0;
  Surface* dst = dc->Target();
  if (!dst) return 0;
  LogDib(*dc, hdc, kv::screen::DrawCall::SetDIBitsToDevice, x, y, w, h, xSrc, ySrc, w, h, SRCCOPY);
  // Destination row j shows DIB row (from the bottom, for bottom-up DIBs) ySrc + h - 1 - j, which
  // is scan line k; only scans [start, start + scans) are in `bits`.
  const int64_t scanEnd = std::min<int64_t>(int64_t{start} + scans, d.height);
  const int x0 = std::max(xSrc, 0), x1 = std::min<int64_t>(int64_t{xSrc} + w, d.width);
  if (x0 >= x1 || int64_t{start} >= scanEnd) return 0;
  const int cols = static_cast<int>(x1 - x0);
  // The destination rows that have their scan line: j = k - ySrc (top-down) or ySrc + h - 1 - k.
  int64_t j0, j1;
  if (d.topDown) {
    j0 = int64_t{start} - ySrc;
    j1 = scanEnd - ySrc;
  } else {
    // With h = 10, ySrc = 0 and scans 0..3 of a bottom-up DIB, j runs from 6 up to but not
    // including 10, the last four rows.
    j0 = int64_t{ySrc} + h - scanEnd;
    j1 = int64_t{ySrc} + h - start;
  }
  j0 = std::max<int64_t>(j0, 0);
  j1 = std::min<int64_t>(j1, h);
  if (j0 >= j1) return 0;
  const int rows = static_cast<int>(j1 - j0);
  Surface temp(cols, rows, dst->Format(), dst->Table());
  DibToDevice conv(d, usage, dc.get(), *dst);
  std::vector<uint32_t> buf(static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    int64_t j = j0 + r;
    // j0 and j1 keep k within start..scanEnd - 1, so the offset into bits is not negative.
    int64_t k = d.topDown ? int64_t{ySrc} + j : int64_t{ySrc} + h - 1 - j;
    conv.Row(static_cast<const uint8_t*>(bits) + d.stride * static_cast<size_t>(k - start), x0, cols, buf.data());
    for (int c = 0; c < cols; ++c) temp.Set(c, r, buf[c]);
  }
  POINT p = dc->LpToSurface(POINT{Sat(int64_t{x} + (int64_t{x0} - xSrc)), y});
  // j0 and j1 are added after mapping, since they count surface pixels.
  RECT r{p.x, Sat(p.y + j0), Sat(int64_t{p.x} + cols), Sat(p.y + j1)};
  Blit(*dc, *dst, r, dc.get(), &temp, 0, 0, 0xCC, SolidPattern(0));
  return static_cast<int>(scanEnd - start);
}

// Draws a source rectangle scaled to a destination rectangle. Negative extents on either side
// mirror the image. Returns the absolute source height, or 0 when no part of the source lies in
// the image.
KVAPI int StretchDIBits(HDC hdc, int x, int y, int w, int h, int xSrc, int ySrc, int sw, int sh, const void* bits,
                        const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto dc = LookupDC(hdc);
  Dib d;
  if (!dc || !bits || !ParseDib(info, usage, d)) return 0;
  Surface* dst = dc->Target();
  if (!dst) return 0;
  LogDib(*dc, hdc, kv::screen::DrawCall::StretchDIBits, x, y, w, h, xSrc, ySrc, sw, sh, rop);
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return 0;
  uint8_t idx = RopIndex(rop);
  // The source rectangle in image rows from the top; bottom-up DIBs count ySrc from the bottom.
  const int sxEnd = Sat(int64_t{xSrc} + sw), syEnd = Sat(int64_t{ySrc} + sh);
  int sx0 = std::min(xSrc, sxEnd), sx1 = std::max(xSrc, sxEnd);
  int sy0 = std::min(ySrc, syEnd), sy1 = std::max(ySrc, syEnd);
  if (!d.topDown) {
    // Turns bottom-up rows into rows from the top: height 100 with rows 0..30 becomes 70..100. t
    // holds the new top until sy0 has been read.
    int t = Sat(int64_t{d.height} - sy1);
    sy1 = Sat(int64_t{d.height} - sy0);
    sy0 = t;
  }
  int cx0 = std::max(sx0, 0), cx1 = std::min(sx1, d.width);
  int cy0 = std::max(sy0, 0), cy1 = std::min(sy1, d.height);
  if (cx0 >= cx1 || cy0 >= cy1) return 0;
  std::unique_ptr<Surface> src = Decode(d, bits, usage, *dc, *dst, cx0, cy0, cx1 - cx0, cy1 - cy0);
  // Relative to the decoded part and possibly reaching outside it, which keeps the scale of the
  // full rectangle: for a DIB 100 wide, xSrc = -10 and sw = 50 decode columns 0..40 and give left
  // -10, right 40.
  RECT srcRect{Sat(int64_t{sx0} - cx0), Sat(int64_t{sy0} - cy0), Sat(int64_t{sx1} - cx0), Sat(int64_t{sy1} - cy0)};
  Pattern pat = RopUsesPattern(idx) ? RealizeBrush(*dc, *dst, nullptr) : SolidPattern(0);
  POINT a = dc->LpToSurface(POINT{x, y}), b = dc->LpToSurface(POINT{Sat(int64_t{x} + w), Sat(int64_t{y} + h)});
  bool flipX = b.x < a.x, flipY = b.y < a.y;
  // The far corner is exclusive, so a flipped span moves by one: a.x = 20 and b.x = 10 give
  // 11..21, still 10 pixels including the starting one.
  RECT dr{flipX ? Sat(int64_t{b.x} + 1) : a.x, flipY ? Sat(int64_t{b.y} + 1) : a.y, flipX ? Sat(int64_t{a.x} + 1) : b.x,
          flipY ? Sat(int64_t{a.y} + 1) : b.y};
  // Flips in source and destination cancel each other.
  bool mirrorX = flipX != (sw < 0);
  bool mirrorY = flipY != (sh < 0);
  if (!mirrorX && !mirrorY && int64_t{dr.right} - dr.left == int64_t{srcRect.right} - srcRect.left &&
      int64_t{dr.bottom} - dr.top == int64_t{srcRect.bottom} - srcRect.top && srcRect.left == 0 && srcRect.top == 0)
    Blit(*dc, *dst, dr, dc.get(), src.get(), 0, 0, idx, pat);
  else
    StretchBlit(*dc, *dst, dr, mirrorX, mirrorY, *dc, *src, srcRect, dc->state.stretchMode, idx, pat);
  return std::abs(sh);
}
