/*
 * Draws fills, copies and stretched copies onto a surface, combining destination, source and brush
 * through ternary raster operations. Brushes are first turned into a Pattern in the target's pixel
 * values, and SourceReader brings source rows into the same form. The fill and blit calls then
 * clip to rows and pass each run to RasterRow, which picks the pixel width for RowOp. Clipping
 * must be done by then, as the row code checks no bounds. Each call ends by marking the touched
 * area of the destination dirty.
 */
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>

namespace kv::gdi {
namespace {

using screen::PixelFormat;
using screen::Surface;

// Hatch rows, bit 7 = leftmost pixel.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Applies one rop to n pixels; d already points at pixel x0, while x0 and y serve to place the
// pattern. A rop is a truth table whose bit (P << 2 | S << 1 | D) is the result: 0xCC has bits 2,
// 3, 6 and 7 set, just those with S = 1, so it copies the source. The common codes get their own
// loops and the rest go through EvalRop3. A missing source or pattern reads as 0.
template <class T>
void RowOp(T* d, int x0, int n, uint8_t rop, const uint32_t* src, const Pattern* pat, int y, uint32_t mask) {
  bool solid = !pat || pat->solid;
  uint32_t pv = pat && pat->solid ? pat->value : 0;
  const uint32_t* prow = nullptr;
  int phase = 0;
  if (pat && !pat->solid) {
    // & 7 wraps negative differences too, so the pattern continues left of and above its origin:
    // x0 = 2 with orgX = 5 gives -3 & 7 = 5.
    prow = pat->cells[(y - pat->orgY) & 7];
    phase = (x0 - pat->orgX) & 7;
  }
  auto P = [&](int i) -> uint32_t { return solid ? pv : prow[(phase + i) & 7]; };
  auto S = [&](int i) -> uint32_t { return src ? src[i] : 0u; };

  // Transparent hatches write only where the mask is set and leave the gaps as they are. This has
  // to come before the shortcuts below, which write the whole run.
  if (pat && pat->masked) {
    const uint8_t* mrow = pat->mask[(y - pat->orgY) & 7];
    for (int i = 0; i < n; ++i)
      if (mrow[(phase + i) & 7]) d[i] = static_cast<T>(EvalRop3(rop, P(i), S(i), d[i]) & mask);
    return;
  }
  switch (rop) {
    case 0x00:  // BLACKNESS
      std::fill(d, d + n, T(0));
      return;
    case 0xFF:  // WHITENESS
      std::fill(d, d + n, static_cast<T>(mask));
      return;
    case 0x55:  // DSTINVERT
      // ~ also sets bits that the pixel format doesn't have; the mask cuts them off. With a mask
      // of 1, an inverted 0 gives 1 instead of 255.
      for (int i = 0; i < n; ++i) d[i] = static_cast<T>(~d[i] & mask);
      return;
    case 0xAA:  // D
      return;
    case 0xF0:  // PATCOPY
      if (solid) {
        std::fill(d, d + n, static_cast<T>(pv));
      } else {
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(P(i));
      }
      return;
    case 0x5A:  // PATINVERT
      for (int i = 0; i < n; ++i) d[i] = static_cast<T>(d[i] ^ P(i));
      return;
    case 0x0F:  // NOT PATCOPY
      for (int i = 0; i < n; ++i) d[i] = static_cast<T>(~P(i) & mask);
      return;
    default:
      break;
  }
  if (src) {
    switch (rop) {
      case 0xCC:  // SRCCOPY
        if constexpr (sizeof(T) == 4) {
          // memcpy needs areas that don't overlap, which holds because Blit and StretchBlit read
          // from a copy when source and destination are one surface.
          std::memcpy(d, src, static_cast<size_t>(n) * 4);
        } else {
          for (int i = 0; i < n; ++i) d[i] = static_cast<T>(src[i]);
        }
        return;
      case 0x66:  // SRCINVERT
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(d[i] ^ src[i]);
        return;
      case 0x88:  // SRCAND
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(d[i] & src[i]);
        return;
      case 0xEE:  // SRCPAINT
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(d[i] | src[i]);
        return;
      case 0x33:  // NOTSRCCOPY
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(~src[i] & mask);
        return;
      case 0xC0:  // MERGECOPY
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(P(i) & src[i]);
        return;
      case 0xBB:  // MERGEPAINT
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>((~src[i] | d[i]) & mask);
        return;
      case 0x44:  // SRCERASE
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(src[i] & ~d[i] & mask);
        return;
      case 0x11:  // NOTSRCERASE
        for (int i = 0; i < n; ++i) d[i] = static_cast<T>(~(src[i] | d[i]) & mask);
        return;
      default:
        break;
    }
  }
  for (int i = 0; i < n; ++i) d[i] = static_cast<T>(EvalRop3(rop, P(i), S(i), d[i]) & mask);
}

// Calls f(x0, x1, y) for every row piece of r inside clip.
template <class F>
void ForEachClipped(const Region& clip, const RECT& r, F&& f) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  for (const RECT& c : clip.Rects()) {
    if (c.top >= r.bottom) break;
    if (c.bottom <= r.top || c.right <= r.left || c.left >= r.right) continue;
    int x0 = std::max(c.left, r.left), x1 = std::min(c.right, r.right);
    int y0 = std::max(c.top, r.top), y1 = std::min(c.bottom, r.bottom);
    for (int y = y0; y < y1; ++y) f(x0, x1, y);
  }
}

// Rectangles that don't meet give an inverted result, not a zeroed one: columns 0 to 10 and 20 to
// 30 yield left 20, right 10. Test with left >= right, as Blit and StretchBlit do.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace

// Spreads the pen's 4-bit table over P and D to 8 bits, ignoring S, so the result never needs a
// source. R2_XORPEN is 7, so t = 6 (0110): set for P = 0, D = 1 and for P = 1, D = 0. These are
// bits 1, 3, 4 and 6 of the result, 0x5A. An unknown code acts as R2_COPYPEN, which gives 0xF0.
uint8_t Rop3FromRop2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  unsigned t = static_cast<unsigned>(rop2 - 1);  // bit (P << 1 | D)
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> ((p << 1) | d)) & 1) out |= static_cast<uint8_t>(1 << i);
  }
  return out;
}

Pattern SolidPattern(uint32_t value) {
  Pattern p;
  p.value = value;
  return p;
}

// Makes an 8 x 8 cell, or one value for a solid brush, in the target's pixel format. A null brush
// means the one selected in the DC. The result depends on the DC's current colours, background
// mode and origins, so it has to be made again when these change.
Pattern RealizeBrush(const DCObject& dc, const Surface& target, const BrushObject* brush) {
  Pattern p;
  if (!brush) brush = dc.state.brush.object.get();
  if (!brush || brush->brush.lbStyle == BS_NULL) {
    p.none = true;
    return p;
  }
  // The brush origin is relative to the DC, while the row code works in surface coordinates, so
  // the DC's origin is added. Sat keeps the 64-bit sum within the range of a coordinate.
  p.orgX = Sat(int64_t{dc.origin.x} + dc.state.brushOrg.x);
  p.orgY = Sat(int64_t{dc.origin.y} + dc.state.brushOrg.y);
  const LOGBRUSH& lb = brush->brush;
  if (lb.lbStyle == BS_HATCHED) {
    int h = static_cast<int>(lb.lbHatch);
    if (h < HS_HORIZONTAL || h > HS_DIAGCROSS) h = HS_HORIZONTAL;
    uint32_t fg = DeviceColor(dc, target, lb.lbColor);
    uint32_t bg = DeviceColor(dc, target, dc.state.bkColor);
    p.solid = false;
    // In transparent mode the row code uses the mask and skips the gaps; in opaque mode the gaps
    // are painted with the background colour put in the cells.
    p.masked = dc.state.bkMode == TRANSPARENT;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = (kHatch[h][y] >> (7 - x)) & 1;
        p.cells[y][x] = on ? fg : bg;
        p.mask[y][x] = on ? 1 : 0;
      }
    return p;
  }
  if (lb.lbStyle == BS_PATTERN && brush->pattern) {
    const Surface& pat = *brush->pattern;
    p.solid = false;
    // A monochrome pattern takes its colours from the DC: 0 becomes the text colour and 1 the
    // background colour. On a monochrome target the bits are used as they are.
    uint32_t mono[2] = {DeviceColor(dc, target, dc.state.textColor), DeviceColor(dc, target, dc.state.bkColor)};
    RgbToDevice toDev(target);
    bool sameIndex = pat.Format() == PixelFormat::Index8 && target.Format() == PixelFormat::Index8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The remainder repeats a pattern smaller than the cell: at width 4, columns 4 to 7 read 0
        // to 3 again.
        uint32_t v = pat.Width() && pat.Height() ? pat.Get(x % pat.Width(), y % pat.Height()) : 0;
        // Equal formats copy the raw value. Between 8-bit surfaces that means the index is kept,
        // without matching colours between their tables.
        if (pat.Format() == PixelFormat::Mono)
          p.cells[y][x] = target.Format() == PixelFormat::Mono ? v : mono[v & 1];
        else if (sameIndex || (pat.Format() == target.Format()))
          p.cells[y][x] = v;
        else
          p.cells[y][x] = toDev(pat.ToRgb(v));
      }
    return p;
  }
  p.value = DeviceColor(dc, target, lb.lbColor);
  return p;
}

// The run must already lie inside the surface. Formats other than Rgb32 take one byte per pixel,
// so they share the byte version of RowOp.
void RasterRow(Surface& dst, int y, int x0, int x1, uint8_t rop, const uint32_t* src, const Pattern* pat) {
  if (x0 >= x1) return;
  const uint32_t mask = dst.Mask();
  if (dst.Format() == PixelFormat::Rgb32)
    RowOp(reinterpret_cast<uint32_t*>(dst.Row(y)) + x0, x0, x1 - x0, rop, src, pat, y, mask);
  else
    RowOp(dst.Row(y) + x0, x0, x1 - x0, rop, src, pat, y, mask);
}

void FillRect(Surface& dst, const Region& clip, const RECT& r, uint8_t rop, const Pattern& pat) {
  // A null brush draws nothing, unless the rop ignores the pattern, as BLACKNESS does. Then the
  // fill goes ahead and the pattern's value doesn't matter.
  if (pat.none && RopUsesPattern(rop)) return;
  // r is limited by the clip alone, so the clip, or r itself, must keep within the surface.
  ForEachClipped(clip, r, [&](int x0, int x1, int y) { RasterRow(dst, y, x0, x1, rop, nullptr, &pat); });
  dst.MarkDirty(Intersect(r, clip.Box()));
}

void FillRegion(Surface& dst, const Region& clip, const Region& area, uint8_t rop, const Pattern& pat) {
  if (pat.none && RopUsesPattern(rop)) return;
  // Combined up front rather than clipped row by row, so the box marked dirty covers just what was
  // painted.
  Region r = Region::Combine(area, clip, RGN_AND);
  for (const RECT& c : r.Rects())
    for (int y = c.top; y < c.bottom; ++y) RasterRow(dst, y, c.left, c.right, rop, nullptr, &pat);
  dst.MarkDirty(r.Box());
}

// Prepares the one conversion that this pair of formats needs, so that Convert does little per
// pixel. The order of the cases matters: Convert tests them in the same order, and a monochrome
// source must be caught before the others.
SourceReader::SourceReader(const DCObject& srcDC, const Surface& src, const DCObject& dstDC, const Surface& dst)
    : src_(src), srcFormat_(src.Format()), dstFormat_(dst.Format()), same_(src.Format() == dst.Format()) {
  if (same_) return;
  if (srcFormat_ == PixelFormat::Mono) {
    // From monochrome, the destination DC gives the colours: 0 turns into its text colour and 1
    // into its background colour.
    monoToDst_[0] = DeviceColor(dstDC, dst, dstDC.state.textColor);
    monoToDst_[1] = DeviceColor(dstDC, dst, dstDC.state.bkColor);
  } else if (dstFormat_ == PixelFormat::Mono) {
    // To monochrome, the source DC decides: pixels equal to its background colour become 1 and all
    // others 0. The colour is worked out in the source's format because Convert compares it with
    // raw source values.
    srcBk_ = DeviceColor(srcDC, src, srcDC.state.bkColor);
  } else if (srcFormat_ == PixelFormat::Index8) {
    indexToDst_.resize(256);
    for (int i = 0; i < 256; ++i) indexToDst_[i] = screen::RgbFromQuad(src.Table()->entries[i]);
  } else {
    toDst_ = std::make_unique<RgbToDevice>(dst);
  }
}

// Widens pixels to 32 bits without changing their values. The caller keeps x to x + n inside the
// row.
void SourceReader::ReadRaw(int x, int y, int n, uint32_t* out) const {
  const uint8_t* row = src_.Row(y);
  if (srcFormat_ == PixelFormat::Rgb32)
    std::memcpy(out, reinterpret_cast<const uint32_t*>(row) + x, static_cast<size_t>(n) * 4);
  else
    for (int i = 0; i < n; ++i) out[i] = row[x + i];
}

// raw and out may be the same buffer, as in Read: each value is read before its own place is
// written, and the plain copy is skipped.
void SourceReader::Convert(const uint32_t* raw, int n, uint32_t* out) {
  if (same_) {
    if (raw != out) std::memcpy(out, raw, static_cast<size_t>(n) * 4);
    return;
  }
  if (srcFormat_ == PixelFormat::Mono) {
    for (int i = 0; i < n; ++i) out[i] = monoToDst_[raw[i] & 1];
  } else if (dstFormat_ == PixelFormat::Mono) {
    for (int i = 0; i < n; ++i) out[i] = raw[i] == srcBk_ ? 1u : 0u;
  } else if (!indexToDst_.empty()) {
    for (int i = 0; i < n; ++i) out[i] = indexToDst_[raw[i] & 0xFF];
  } else {
    for (int i = 0; i < n; ++i) out[i] = (*toDst_)(raw[i]);
  }
}

void SourceReader::Read(int x, int y, int n, uint32_t* out) {
  ReadRaw(x, y, n, out);
  Convert(out, n, out);
}

void Blit(DCObject& dstDC, Surface& dst, const RECT& dstRect, DCObject* srcDC, const Surface* src, int sx, int sy,
          uint8_t rop, const Pattern& pat) {
  bool needSrc = RopUsesSource(rop);
  if (needSrc && (!src || !srcDC)) return;
  if (RopUsesPattern(rop) && pat.none) return;
  RECT r = Intersect(dstRect, RECT{0, 0, dst.Width(), dst.Height()});
  const Region& clip = dstDC.Clip();
  r = Intersect(r, clip.Box());
  // destination = source + (dx, dy)
  const int64_t dx64 = int64_t{dstRect.left} - sx, dy64 = int64_t{dstRect.top} - sy;
  // Trims to where the source has pixels; the rest of dstRect is left untouched. With dx = 70, a
  // source 50 wide covers destination columns 70 to 119.
  if (needSrc) r = Intersect(r, RECT{Sat(dx64), Sat(dy64), Sat(src->Width() + dx64), Sat(src->Height() + dy64)});
  if (r.left >= r.right || r.top >= r.bottom) return;
  int dx = static_cast<int>(dx64), dy = static_cast<int>(dy64);  // in range once r is not empty

  if (!needSrc) {
    FillRect(dst, clip, r, rop, pat);
    return;
  }
  // Overlapping copies within one surface read from a copy of the source area.
  std::unique_ptr<Surface> temp;
  // Only the visible part is copied. Its first pixel becomes (0, 0) of the copy, so dx and dy
  // change to r's corner. The reader is built after this, as it must read from the copy.
  if (src == &dst) {
    int w = r.right - r.left, h = r.bottom - r.top;
    temp = std::make_unique<Surface>(w, h, src->Format(), src->Table());
    size_t bytes = static_cast<size_t>(w) * src->BytesPerPixel();
    for (int y = 0; y < h; ++y)
      std::memcpy(temp->Row(y), src->Row(r.top - dy + y) + static_cast<size_t>(r.left - dx) * src->BytesPerPixel(),
                  bytes);
    src = temp.get();
    dx = r.left;
    dy = r.top;
  }
  SourceReader reader(*srcDC, *src, dstDC, dst);
  // Equal formats with SRCCOPY need neither conversion nor a rop, so rows are copied as bytes.
  const bool rawCopy = rop == 0xCC && reader.Same();
  const int bpp = dst.BytesPerPixel();
  std::vector<uint32_t> buf(static_cast<size_t>(r.right - r.left));
  ForEachClipped(clip, r, [&](int x0, int x1, int y) {
    int n = x1 - x0;
    if (rawCopy) {
      std::memcpy(dst.Row(y) + static_cast<size_t>(x0) * bpp, src->Row(y - dy) + static_cast<size_t>(x0 - dx) * bpp,
                  static_cast<size_t>(n) * bpp);
      return;
    }
    const uint32_t* s;
    // 32-bit rows already have the form RowOp takes and are read in place. Byte formats go through
    // the buffer to be widened, even when no conversion is needed.
    if (reader.Same() && src->Format() == PixelFormat::Rgb32) {
      s = reinterpret_cast<const uint32_t*>(src->Row(y - dy)) + (x0 - dx);
    } else {
      reader.Read(x0 - dx, y - dy, n, buf.data());
      s = buf.data();
    }
    RasterRow(dst, y, x0, x1, rop, s, &pat);
  });
  dst.MarkDirty(r);
}

// Maps each visible destination pixel back to a span of source columns and rows. Column spans are
// worked out once in xr and row spans per line. Source pixels are merged as raw values in out,
// converted after that and then drawn through the clip.
void StretchBlit(DCObject& dstDC, Surface& dst, const RECT& dstRect, bool mirrorX, bool mirrorY, DCObject& srcDC,
                 const Surface& srcIn, const RECT& srcRect, int mode, uint8_t rop, const Pattern& pat) {
  const int64_t dw = int64_t{dstRect.right} - dstRect.left, dh = int64_t{dstRect.bottom} - dstRect.top;
  const int64_t sw = int64_t{srcRect.right} - srcRect.left, sh = int64_t{srcRect.bottom} - srcRect.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || srcIn.Width() <= 0 || srcIn.Height() <= 0) return;
  if (RopUsesPattern(rop) && pat.none) return;
  const Region& clip = dstDC.Clip();
  // Limits the work to what can be seen, while the spans below still use the full rectangles, so
  // clipping doesn't shift or rescale the picture.
  RECT visible = Intersect(Intersect(dstRect, clip.Box()), RECT{0, 0, dst.Width(), dst.Height()});
  if (visible.left >= visible.right || visible.top >= visible.bottom) return;

  // A copy when stretching within one surface.
  std::unique_ptr<Surface> temp;
  const Surface* src = &srcIn;
  if (src == &dst) {
    temp = std::make_unique<Surface>(srcIn.Width(), srcIn.Height(), srcIn.Format(), srcIn.Table());
    // The whole surface is copied, not just srcRect, because spans are in surface coordinates and
    // edge pixels may be repeated.
    std::memcpy(temp->Data(), srcIn.Data(), srcIn.SizeBytes());
    src = temp.get();
  }
  const bool combine = mode == BLACKONWHITE || mode == WHITEONBLACK;
  const bool useAnd = mode == BLACKONWHITE;
  // The source pixels [a, b) (surface coordinates, inside the surface) that destination pixel i
  // of d takes; pixels beyond the source surface repeat its edge.
  auto span = [&](int64_t i, int64_t d, int64_t s, int64_t origin, int size) {
    using Wide = __int128;
    // Both extents can approach 2^32, so their product can pass 64 bits. Shrinking 10 source
    // pixels to 4, destination pixel 1 takes [2, 5), as 1 * 10 / 4 = 2 and 2 * 10 / 4 = 5. Modes
    // that don't combine keep just pixel 2. When enlarging, a span can come out empty and is set
    // to one pixel.
    int64_t a = static_cast<int64_t>(Wide{i} * s / d), b = static_cast<int64_t>(Wide{i + 1} * s / d);
    if (!combine || b <= a) b = a + 1;
    a += origin;
    b += origin;
    // The limits need a size of at least 1, which the early return ensures. Keeping a at most size
    // - 1 leaves room for b, so a span is never empty.
    a = std::clamp<int64_t>(a, 0, size - 1);
    b = std::clamp<int64_t>(b, a + 1, size);
    return std::pair<int, int>{static_cast<int>(a), static_cast<int>(b)};
  };
  const int visW = visible.right - visible.left;
  std::vector<std::pair<int, int>> xr(static_cast<size_t>(visW));
  for (int k = 0; k < visW; ++k) {
    int x = visible.left + k;
    // Mirroring counts from the far edge: for columns 10 to 19, x = 19 becomes 0 and takes the
    // first source span.
    int64_t i = mirrorX ? int64_t{dstRect.right} - 1 - x : int64_t{x} - dstRect.left;
    xr[k] = span(i, dw, sw, srcRect.left, src->Width());
  }

  SourceReader reader(srcDC, *src, dstDC, dst);
  std::vector<uint32_t> raw(static_cast<size_t>(src->Width())), out(static_cast<size_t>(visW));
  for (int y = visible.top; y < visible.bottom; ++y) {
    int64_t j = mirrorY ? int64_t{dstRect.bottom} - 1 - y : int64_t{y} - dstRect.top;
    auto [ya, yb] = span(j, dh, sh, srcRect.top, src->Height());
    for (int sy = ya; sy < yb; ++sy) {
      reader.ReadRaw(0, sy, src->Width(), raw.data());
      for (int k = 0; k < visW; ++k) {
        uint32_t v = raw[xr[k].first];
        for (int c = xr[k].first + 1; c < xr[k].second; ++c) v = useAnd ? (v & raw[c]) : (v | raw[c]);
        // The first row of the span sets the value and later rows are merged into it with AND or
        // OR, just as the columns were.
        out[k] = sy == ya ? v : useAnd ? (out[k] & v) : (out[k] | v);
      }
    }
    reader.Convert(out.data(), visW, out.data());
    // out starts at visible.left, so a clipped piece beginning at x0 reads from x0 - visible.left.
    // Without that offset, the picture would slide along with the clip edge.
    clip.ClipSpan(y, visible.left, visible.right,
                  [&](int x0, int x1) { RasterRow(dst, y, x0, x1, rop, out.data() + (x0 - visible.left), &pat); });
  }
  dst.MarkDirty(visible);
}

}  // namespace kv::gdi
