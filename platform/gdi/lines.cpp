// Lines: the current position, MoveTo, LineTo and Polyline, and the pen rasteriser.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/draw.h"

namespace kv::gdi {
namespace {

// The bounding box rejects most misses cheaply. A region of one rectangle is its own box, so only
// complex regions need the Contains search.
bool InClip(const Region& clip, int x, int y) {
  const RECT& b = clip.Box();
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
  return clip.Rects().size() == 1 || clip.Contains(x, y);
}

// Even entries of the pattern are drawn, odd ones are gaps. With lengths {3, 1} and total 4,
// position 3 falls in the gap and position 4 starts the next dash.
bool DashOn(const PenDraw& pen, int64_t pos) {
  if (!pen.dashes) return true;
  int p = static_cast<int>(pos % pen.dashTotal);
  for (int k = 0; k < pen.dashCount; ++k) {
    if (p < pen.dashes[k]) return (k & 1) == 0;
    p -= pen.dashes[k];
  }
  return true;
}

// Pixel i of the line from a (i = 0) along its major axis; the minor coordinate follows
// Bresenham's rounding: k(i) = floor((2 * minor * i + major - 1) / (2 * major)).
struct LineWalk {
  POINT a;
  int64_t dx, dy;
  int sx, sy;
  bool xMajor;
  int64_t n;

  // Differences are taken in 64 bits because two int coordinates can lie further apart than an int
  // holds. xMajor and n read dx and dy, so those members must stay declared first.
  LineWalk(POINT from, POINT to)
      : a(from),
        dx(std::llabs(int64_t{to.x} - from.x)),
        dy(std::llabs(int64_t{to.y} - from.y)),
        sx(to.x < from.x ? -1 : 1),
        sy(to.y < from.y ? -1 : 1),
        xMajor(dx >= dy),
        n(std::max(dx, dy)) {}

  // Steps and offsets reach 2^33, so their products are taken in 128 bits.
  POINT At(int64_t i) const {
    using Wide = __int128;
    // From (0, 0) to (5, 2), k is (4 * i + 4) / 10, giving 0, 0, 1, 1, 2, 2. The -1 sends exact
    // halves towards the start point, so a line drawn backwards may take different pixels.
    if (xMajor) {
      int64_t k = static_cast<int64_t>((Wide{2} * dy * i + dx - 1) / (Wide{2} * dx));
      return POINT{Sat(a.x + sx * i), Sat(a.y + sy * k)};
    }
    int64_t k = static_cast<int64_t>((Wide{2} * dx * i + dy - 1) / (Wide{2} * dy));
    return POINT{Sat(a.x + sx * k), Sat(a.y + sy * i)};
  }

  // The steps whose major coordinate lies in [lo, hi), within [0, last].
  void Range(int64_t lo, int64_t hi, int64_t last, int64_t& first, int64_t& end) const {
    int64_t start = xMajor ? a.x : a.y;
    int s = xMajor ? sx : sy;
    int64_t i0, i1;
    if (s > 0) {
      i0 = lo - start;
      i1 = hi - start;
    } else {
      // Walking down reverses the half-open range: from 10 over [3, 8), the steps are 3 to 7,
      // visiting 7 down to 3.
      i0 = start - hi + 1;
      i1 = start - lo + 1;
    }
    first = std::max<int64_t>(i0, 0);
    end = std::min<int64_t>(i1, last + 1);
  }
};

}  // namespace

// Range limits the walk to steps within the clip box on the major axis, so a very long line costs
// only its visible part. Passing n - 1 as the last step leaves out the end point.
void DrawThinLine(screen::Surface& s, const Region& clip, POINT a, POINT b, PenDraw& pen) {
  LineWalk line(a, b);
  if (line.n == 0) return;
  const RECT box = clip.Box();
  if (!clip.Empty()) {
    int64_t first, end;
    if (line.xMajor)
      line.Range(box.left, box.right, line.n - 1, first, end);
    else
      line.Range(box.top, box.bottom, line.n - 1, first, end);
    // Starts inverted so the first pixel sets all four sides; if nothing is drawn it stays
    // inverted and no area is marked dirty.
    RECT touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int64_t i = first; i < end; ++i) {
      POINT p = line.At(i);
      if (!InClip(clip, p.x, p.y)) continue;
      // The position counts from the line's true start, not the first visible step, so clipping
      // doesn't shift the dashes.
      bool on = DashOn(pen, pen.phase + i);
      if (!on && !pen.opaqueGaps) continue;
      uint32_t d = s.Get(p.x, p.y);
      s.Set(p.x, p.y, EvalRop3(pen.rop, on ? pen.color : pen.bk, 0, d));
      touched.left = std::min(touched.left, p.x);
      touched.top = std::min(touched.top, p.y);
      touched.right = std::max<LONG>(touched.right, p.x + 1);
      touched.bottom = std::max<LONG>(touched.bottom, p.y + 1);
    }
    if (touched.left < touched.right) s.MarkDirty(touched);
  }
  // Advances by the full length even when clipped away, so the next segment continues the pattern.
  // A pen without dashes has total 0, hence the divisor 1.
  pen.phase = static_cast<int>((pen.phase + line.n) % (pen.dashTotal ? pen.dashTotal : 1));
}

// The limit is widened by the pen width because a centre outside the clip can still reach into it.
// Row storage depends on that limit, not on the line's length.
void AddWideLine(Region& wide, POINT a, POINT b, int width, const RECT& limit) {
  LineWalk line(a, b);
  int half = width / 2;
  int64_t first = 0, end = line.n + 1;
  if (line.xMajor)
    line.Range(int64_t{limit.left} - width, int64_t{limit.right} + width, line.n, first, end);
  else
    line.Range(int64_t{limit.top} - width, int64_t{limit.bottom} + width, line.n, first, end);
  if (first >= end) return;
  // Each point stamps a width x width square; the union is one span per row.
  POINT p0 = line.At(first), p1 = line.At(end - 1);
  const int64_t lo = int64_t{limit.top} - width, hi = int64_t{limit.bottom} + width;
  const int64_t top = std::max<int64_t>(std::min(p0.y, p1.y) - half, lo);
  const int64_t bottom = std::min<int64_t>(int64_t{std::max(p0.y, p1.y)} - half + width, hi);
  if (top >= bottom) return;
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(bottom - top), {INT32_MAX, INT32_MIN});
  for (int64_t i = first; i < end; ++i) {
    POINT p = line.At(i);
    int64_t x0 = int64_t{p.x} - half, x1 = x0 + width;
    for (int64_t y = std::max<int64_t>(int64_t{p.y} - half, top);
         y < std::min<int64_t>(int64_t{p.y} - half + width, bottom); ++y) {
      // Successive centres move at most one pixel on each axis, so their squares leave no holes in
      // a row and its minimum and maximum describe it fully.
      auto& r = rows[static_cast<size_t>(y - top)];
      r.first = std::min(r.first, Sat(x0));
      r.second = std::max(r.second, Sat(x1));
    }
  }
  RegionBuilder builder;
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].first < rows[k].second)
      builder.AddBand(static_cast<int>(top + static_cast<int64_t>(k)),
                      static_cast<int>(top + static_cast<int64_t>(k) + 1), {rows[k]});
  wide = Region::Combine(wide, builder.Take(), RGN_OR);
}

// One PenDraw serves all thin segments, carrying the dash phase across corners. In a closed path
// the modulo joins the last point to the first.
void DrawPath(DCObject& dc, screen::Surface& s, const std::vector<POINT>& pts, bool closed) {
  PenDraw pen = RealizePen(dc, s);
  if (pen.none || pts.size() < 2) return;
  const Region& clip = dc.Clip();
  size_t segments = closed ? pts.size() : pts.size() - 1;
  if (pen.width == 1) {
    for (size_t i = 0; i < segments; ++i) DrawThinLine(s, clip, pts[i], pts[(i + 1) % pts.size()], pen);
    return;
  }
  // All wide segments are merged before filling, so overlaps at the joints get the raster
  // operation once; under XOR a second pass would undo them.
  Region wide;
  for (size_t i = 0; i < segments; ++i) AddWideLine(wide, pts[i], pts[(i + 1) % pts.size()], pen.width, clip.Box());
  FillRegion(s, clip, wide, pen.rop, SolidPattern(pen.color));
}

}  // namespace kv::gdi

using namespace kv::gdi;

KVAPI BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.pos;
  dc->state.pos = POINT{x, y};
  return TRUE;
}

KVAPI DWORD MoveTo(HDC hdc, int x, int y) {
  POINT old{0, 0};
  if (!MoveToEx(hdc, x, y, &old)) return 0;
  return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

KVAPI BOOL GetCurrentPositionEx(HDC hdc, POINT* pos) {
  auto dc = LookupDC(hdc);
  if (!dc || !pos) return FALSE;
  *pos = dc->state.pos;
  return TRUE;
}

KVAPI DWORD GetCurrentPosition(HDC hdc) {
  POINT p{0, 0};
  if (!GetCurrentPositionEx(hdc, &p)) return 0;
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

KVAPI BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (kv::screen::Surface* s = dc->Target())
    DrawPath(*dc, *s, {dc->LpToSurface(dc->state.pos), dc->LpToSurface(POINT{x, y})}, false);
  // Updated after drawing, which starts from the old position, and also when the DC has no
  // surface.
  dc->state.pos = POINT{x, y};
  return TRUE;
}

KVAPI BOOL Polyline(HDC hdc, const POINT* points, int count) {
  auto dc = LookupDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  kv::screen::Surface* s = dc->Target();
  if (!s) return FALSE;
  std::vector<POINT> pts(static_cast<size_t>(count));
  // Conversion goes into a copy, leaving the caller's points untouched.
  for (int i = 0; i < count; ++i) pts[i] = dc->LpToSurface(points[i]);
  DrawPath(*dc, *s, pts, false);
  return TRUE;
}
