// PatBlt, BitBlt and StretchBlt.
#include <algorithm>

#include "platform/gdi/raster.h"

using namespace kv::gdi;
using kv::screen::DrawCall;
using kv::screen::DrawRecord;
using kv::screen::Surface;

namespace {

// A logical rectangle given by corner and signed size, in surface pixels: the normalised pixel
// rectangle and whether it runs backwards. A negative size covers the pixels from x + w + 1 to x.
struct Span {
  // Left and top are included, right and bottom are not.
  RECT r;
  bool flipX;
  bool flipY;
};

// Maps both corners first and compares them afterwards, so a mapping that reverses an axis sets
// the flip just as a negative size does.
Span ToSurface(const DCObject& dc, int x, int y, int w, int h) {
  POINT a = dc.LpToSurface(POINT{x, y});
  POINT b = dc.LpToSurface(POINT{Sat(int64_t{x} + w), Sat(int64_t{y} + h)});
  Span s{};
  s.flipX = b.x < a.x;
  s.flipY = b.y < a.y;
  // The start pixel belongs to the rectangle and the end pixel does not, so a backwards span moves
  // both edges by one. At one pixel per unit, x = 10 and w = -3 map to 10 and 7, giving left 8 and
  // right 11: pixels 8 to 10.
  s.r.left = s.flipX ? Sat(int64_t{b.x} + 1) : a.x;
  s.r.right = s.flipX ? Sat(int64_t{a.x} + 1) : b.x;
  s.r.top = s.flipY ? Sat(int64_t{b.y} + 1) : a.y;
  s.r.bottom = s.flipY ? Sat(int64_t{a.y} + 1) : b.y;
  return s;
}

void LogBlit(DCObject& dc, HDC hdc, DrawCall call, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
             DWORD rop) {
  if (!Recording(dc)) return;
  DrawRecord r;
  r.call = call;
  // The record keeps logical coordinates with their signs, not the normalised surface rectangle.
  r.dst = RECT{x, y, Sat(int64_t{x} + w), Sat(int64_t{y} + h)};
  r.src = RECT{sx, sy, Sat(int64_t{sx} + sw), Sat(int64_t{sy} + sh)};
  r.srcDC = HandleValue(src);
  r.rop = rop;
  Record(dc, HandleValue(hdc), std::move(r));
}

BOOL DoBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop, bool stretch) {
  auto dst = LookupDC(hdst);
  if (!dst) return FALSE;
  uint8_t idx = RopIndex(rop);
  std::shared_ptr<DCObject> src;
  // The source DC is looked up only when the raster operation reads it, so hsrc may be null or
  // invalid otherwise.
  if (RopUsesSource(idx)) {
    src = LookupDC(hsrc);
    if (!src || !src->Target()) return FALSE;
  }
  Surface* ds = dst->Target();
  if (!ds) return FALSE;
  LogBlit(*dst, hdst, stretch ? DrawCall::StretchBlt : DrawCall::BitBlt, x, y, w, h, hsrc, sx, sy, sw, sh, rop);
  // Comes after the logging, so an empty blit is still recorded, and before the source size test,
  // so it succeeds whatever sw and sh are.
  if (w == 0 || h == 0) return TRUE;
  Pattern pat = RopUsesPattern(idx) ? RealizeBrush(*dst, *ds, nullptr) : SolidPattern(0);
  Span d = ToSurface(*dst, x, y, w, h);
  if (!src) {
    Blit(*dst, *ds, d.r, nullptr, nullptr, 0, 0, idx, pat);
    return TRUE;
  }
  if (sw == 0 || sh == 0) return FALSE;
  Span s = ToSurface(*src, sx, sy, sw, sh);
  // Two backwards rectangles cancel out: with w and sw both negative the picture is copied
  // unmirrored.
  bool mirrorX = d.flipX != s.flipX, mirrorY = d.flipY != s.flipY;
  // Widened to 64 bits because the edges may be saturated, and their difference could overflow an
  // int.
  int64_t dw = int64_t{d.r.right} - d.r.left, dh = int64_t{d.r.bottom} - d.r.top;
  int64_t swd = int64_t{s.r.right} - s.r.left, shd = int64_t{s.r.bottom} - s.r.top;
  // Decided on surface pixels, not on which function was called. BitBlt stretches when the two DCs
  // scale differently, for example 10 units covering 10 pixels in one and 20 in the other, and
  // StretchBlt with equal sizes is a plain copy.
  if (!mirrorX && !mirrorY && dw == swd && dh == shd)
    Blit(*dst, *ds, d.r, src.get(), src->Target(), s.r.left, s.r.top, idx, pat);
  else
    StretchBlit(*dst, *ds, d.r, mirrorX, mirrorY, *src, *src->Target(), s.r, dst->state.stretchMode, idx, pat);
  return TRUE;
}

}  // namespace

KVAPI BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  uint8_t idx = RopIndex(rop);
  if (RopUsesSource(idx)) return FALSE;  // PatBlt has no source
  Surface* s = dc->Target();
  if (!s) return FALSE;
  LogBlit(*dc, hdc, DrawCall::PatBlt, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
  Pattern pat = RopUsesPattern(idx) ? RealizeBrush(*dc, *s, nullptr) : SolidPattern(0);
  // Only the rectangle is used: without a source there is nothing to mirror, so the flips are
  // dropped.
  Blit(*dc, *s, ToSurface(*dc, x, y, w, h).r, nullptr, nullptr, 0, 0, idx, pat);
  return TRUE;
}

KVAPI BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return DoBlt(dst, x, y, w, h, src, sx, sy, w, h, rop, false);
}

KVAPI BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return DoBlt(dst, x, y, w, h, src, sx, sy, sw, sh, rop, true);
}
