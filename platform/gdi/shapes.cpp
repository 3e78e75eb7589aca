// Filled shapes, rectangles and regions drawn on a DC, and single pixels.
#include <algorithm>
#include <cmath>

#include "platform/gdi/color.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_dc.h"

namespace kv::gdi {

Region RegionToSurface(const DCObject& dc, const Region& logical) {
  // MM_TEXT only translates, so one Offset moves the whole region. With viewport origin 10, window
  // origin 3 and DC origin 100, the shift is 107.
  if (dc.state.mapMode == MM_TEXT) {
    Region r = logical;
    r.Offset(Sat(int64_t{dc.state.viewportOrg.x} - dc.state.windowOrg.x + dc.origin.x),
             Sat(int64_t{dc.state.viewportOrg.y} - dc.state.windowOrg.y + dc.origin.y));
    return r;
  }
  Region out;
  // Scaled rectangles can overlap or collapse, so each is merged with RGN_OR to get a properly
  // banded region again.
  for (const RECT& r : logical.Rects())
    out = Region::Combine(out, Region(dc.LpRectToSurface(r.left, r.top, r.right, r.bottom)), RGN_OR);
  return out;
}

// Each pass keeps the pixels whose two neighbours are also in the region, by intersecting it with
// copies shifted one pixel either way. With w 2, a row [0,10) becomes [1,9) and then [2,8). A
// single shift by w would jump over narrow holes, so the steps must stay at one pixel.
Region Erode(const Region& r, int w, int h) {
  Region out = r;
  for (int i = 0; i < w && !out.Empty(); ++i) {
    Region a = out, b = out;
    a.Offset(1, 0);
    b.Offset(-1, 0);
    out = Region::Combine(Region::Combine(out, a, RGN_AND), b, RGN_AND);
  }
  for (int i = 0; i < h && !out.Empty(); ++i) {
    Region a = out, b = out;
    a.Offset(0, 1);
    b.Offset(0, -1);
    out = Region::Combine(Region::Combine(out, a, RGN_AND), b, RGN_AND);
  }
  return out;
}

}  // namespace kv::gdi

using namespace kv::gdi;
using kv::screen::Surface;

namespace {

// Fills `interior` with the DC's brush and draws `outline` with its pen, both through ROP2.
void PaintShape(DCObject& dc, Surface& s, const Region& interior, const Region& outline) {
  const Region& clip = dc.Clip();
  uint8_t rop = Rop3FromRop2(dc.state.rop2);
  Pattern brush = RealizeBrush(dc, s, nullptr);
  if (!brush.none) FillRegion(s, clip, interior, rop, brush);
  PenDraw pen = RealizePen(dc, s);
  // The outline uses the pen's own operation. Callers that pass one keep it disjoint from the
  // interior, as a mode that combines with the destination would otherwise act twice on shared
  // pixels.
  if (!pen.none && !outline.Empty()) FillRegion(s, clip, outline, pen.rop, SolidPattern(pen.color));
}

// Returns 0 for a null pen, which callers use as the sign that there is no outline.
int PenWidth(const DCObject& dc, const Surface& s) {
  PenDraw pen = RealizePen(dc, s);
  return pen.none ? 0 : pen.width;
}

// Where a curved shape needs computing: the clip box and room for the widest outline.
RECT ShapeWindow(DCObject& dc, const Surface& s) {
  RECT b = dc.Clip().Box();
  // Curves are cut off at this window, and Erode takes the cut for a real edge. The margin keeps
  // the false outline out of sight: with a clip of 0..100 and a pen of 3, the window is -5..105
  // and the false outline covers only -5..-3 and 102..104.
  int m = PenWidth(dc, s) + 2;
  return RECT{b.left - m, b.top - m, b.right + m, b.bottom + m};
}

bool Styled(const DCObject& dc) {
  const PenObject* p = dc.state.pen.object.get();
  // Wider dashed pens don't count as styled, so Rectangle gives them an unbroken outline through
  // DrawRegionShape.
  return p && p->pen.lopnWidth.x <= 1 && p->pen.lopnStyle >= PS_DASH && p->pen.lopnStyle <= PS_DASHDOTDOT;
}

// Rows of the ellipse inscribed in r: the pixels whose centres lie inside it, computed only within
// `within` (the clip box with room for the outline).
Region EllipseRegion(const RECT& r, const RECT& within) {
  RegionBuilder b;
  double cx = (double(r.left) + r.right) / 2.0, cy = (double(r.top) + r.bottom) / 2.0;
  double rx = (double(r.right) - r.left) / 2.0, ry = (double(r.bottom) - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return b.Take();
  for (int y = std::max(r.top, within.top); y < std::min(r.bottom, within.bottom); ++y) {
    // t is the row centre's distance from the middle, as a fraction of the vertical radius. For a
    // 10 x 10 box at the origin, row 0 has t -0.9 and dx about 2.18, so x0 is 3 and x1 is 7.
    double t = (y + 0.5 - cy) / ry;
    if (t * t >= 1) continue;
    double dx = rx * std::sqrt(1 - t * t);
    int x0 = static_cast<int>(std::clamp(std::ceil(cx - dx - 0.5), double(within.left), double(within.right)));
    int x1 = static_cast<int>(std::clamp(std::ceil(cx + dx - 0.5), double(within.left), double(within.right)));
    if (x0 < x1) b.AddBand(y, y + 1, {{x0, x1}});
  }
  return b.Take();
}

Region RoundRectRegion(const RECT& r, int ew, int eh, const RECT& within) {
  RegionBuilder b;
  double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
  // Corner sizes are full ellipse diameters, capped at the rectangle so opposite corners can't
  // overlap: a width of 50 on a 20-pixel rectangle gives rx 10.
  double rx = std::min(std::abs(double(ew)), w) / 2.0, ry = std::min(std::abs(double(eh)), h) / 2.0;
  for (int y = std::max(r.top, within.top); y < std::min(r.bottom, within.bottom); ++y) {
    double yc = y + 0.5;
    double inset = 0;
    double dy = 0;
    // dy runs from 0 where the rounding starts to 1 at the extreme edge. With ry 0, no row centre
    // lies beyond either limit, so neither division is reached.
    if (yc < r.top + ry)
      dy = (r.top + ry - yc) / ry;
    else if (yc > r.bottom - ry)
      dy = (yc - (r.bottom - ry)) / ry;
    if (ry > 0 && dy > 0) {
      if (dy >= 1) continue;
      // With both radii 4, the top row has dy 0.875 and an inset of about 2.06, so a rectangle
      // starting at x 0 begins at pixel 2 there.
      inset = rx - rx * std::sqrt(1 - dy * dy);
    }
    int x0 = static_cast<int>(std::clamp(std::ceil(r.left + inset - 0.5), double(within.left), double(within.right)));
    int x1 = static_cast<int>(std::clamp(std::ceil(r.right - inset - 0.5), double(within.left), double(within.right)));
    if (x0 < x1) b.AddBand(y, y + 1, {{x0, x1}});
  }
  return b.Take();
}

// Draws a closed shape given as a region: interior through the brush, a `w`-pixel outline through
// the pen. A null pen leaves the whole region to the brush.
void DrawRegionShape(DCObject& dc, Surface& s, const Region& shape) {
  int w = PenWidth(dc, s);
  if (w == 0) {
    PaintShape(dc, s, shape, Region());
    return;
  }
  // If the pen is at least half as thick as the shape, nothing survives the erosion and the pen
  // paints all of it: a 5-pixel width with a pen of 3 has no interior.
  Region inner = Erode(shape, w, w);
  PaintShape(dc, s, inner, Region::Combine(shape, inner, RGN_DIFF));
}

}  // namespace

KVAPI BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  RECT rc = dc->LpRectToSurface(l, t, r, b);
  if (PenWidth(*dc, *s) == 0) {
    // A null pen leaves the right and bottom edge pixels unfilled, as on the platform.
    PaintShape(*dc, *s, Region(RECT{rc.left, rc.top, Sat(int64_t{rc.right} - 1), Sat(int64_t{rc.bottom} - 1)}),
               Region());
    return TRUE;
  }
  // A dashed line has gaps and has to be traced as a path instead of filled as a region. The brush
  // area is inset by one pixel to leave the edge to that path.
  if (Styled(*dc)) {
    PaintShape(*dc, *s,
               Region(RECT{Sat(int64_t{rc.left} + 1), Sat(int64_t{rc.top} + 1), Sat(int64_t{rc.right} - 1),
                           Sat(int64_t{rc.bottom} - 1)}),
               Region());
    // Right and bottom are exclusive, so the path runs through the last pixels inside: a rectangle
    // 0..10 is traced from 0 to 9.
    DrawPath(
        *dc, *s,
        {POINT{rc.left, rc.top}, POINT{Sat(int64_t{rc.right} - 1), rc.top},
         POINT{Sat(int64_t{rc.right} - 1), Sat(int64_t{rc.bottom} - 1)}, POINT{rc.left, Sat(int64_t{rc.bottom} - 1)}},
        true);
    return TRUE;
  }
  DrawRegionShape(*dc, *s, Region(rc));
  return TRUE;
}

KVAPI BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  DrawRegionShape(*dc, *s, EllipseRegion(dc->LpRectToSurface(l, t, r, b), ShapeWindow(*dc, *s)));
  return TRUE;
}

KVAPI BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  DrawRegionShape(*dc, *s,
                  RoundRectRegion(dc->LpRectToSurface(l, t, r, b), dc->ScaleWidthToDevice(w),
                                  dc->ScaleHeightToDevice(h), ShapeWindow(*dc, *s)));
  return TRUE;
}

KVAPI BOOL Polygon(HDC hdc, const POINT* points, int count) {
  auto dc = LookupDC(hdc);
  // Two points are allowed: the interior comes out empty, but the path is still drawn.
  if (!dc || !points || count < 2) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  std::vector<POINT> pts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts[i] = dc->LpToSurface(points[i]);
  // The fill gets no outline region because DrawPath strokes the edge afterwards, over the filled
  // pixels.
  PaintShape(*dc, *s, Region::FromPolygon(pts.data(), count, dc->state.polyFillMode), Region());
  DrawPath(*dc, *s, pts, true);
  return TRUE;
}

KVAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  Surface* s = dc->Target();
  POINT p = dc->LpToSurface(POINT{x, y});
  // A point outside the clip changes nothing and reports CLR_INVALID.
  if (!s || !dc->Clip().Contains(p.x, p.y)) return CLR_INVALID;
  uint32_t v = DeviceColor(*dc, *s, color);
  s->Set(p.x, p.y, v);
  s->MarkDirty(RECT{p.x, p.y, p.x + 1, p.y + 1});
  // Converts the stored device value back, so the result is the colour the surface could hold,
  // which may differ from the one requested.
  return kv::screen::ColorRefFromRgb(s->ToRgb(v));
}

KVAPI COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  Surface* s = dc->Target();
  POINT p = dc->LpToSurface(POINT{x, y});
  if (!s || !dc->Clip().Contains(p.x, p.y)) return CLR_INVALID;
  return kv::screen::ColorRefFromRgb(s->ToRgb(s->Get(p.x, p.y)));
}

namespace {

// A rectangle or region filled with a brush by a fixed operation.
BOOL FillWith(HDC hdc, const Region* logical, const RECT* rect, HBRUSH brush, uint8_t rop, bool checkBrush) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  std::shared_ptr<BrushObject> b;
  if (checkBrush) {
    b = LookupBrush(brush);
    if (!b) return FALSE;
  }
  Surface* s = dc->Target();
  if (!s) return FALSE;
  // Without a brush check the operation must be one that ignores the pattern, like the 0x55 used
  // by the invert calls; the zero pattern is only a filler.
  Pattern pat = checkBrush ? RealizeBrush(*dc, *s, b.get()) : SolidPattern(0);
  // rect is read only when logical is null, so callers pass one or the other.
  Region area = logical ? RegionToSurface(*dc, *logical)
                        : Region(dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom));
  FillRegion(*s, dc->Clip(), area, rop, pat);
  return TRUE;
}

}  // namespace

namespace {
// Until SetSystemColorLookup installs a function, FillRect returns 0 for system colour brushes.
COLORREF (*g_sysColor)(int) = nullptr;
}  // namespace

void kv::gdi::SetSystemColorLookup(COLORREF (*getSysColor)(int)) { g_sysColor = getSysColor; }

KVAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  uint32_t h = HandleValue(brush);
  if (h > 0 && h < kFirstHandle) {  // (HBRUSH)(COLOR_* + 1)
    auto dc = LookupDC(hdc);
    Surface* s = dc ? dc->Target() : nullptr;
    if (!g_sysColor || !s) return 0;
    Region area(dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom));
    // In EvalRop3, 0xF0 sets exactly the results where the pattern bit is 1, so the pattern
    // replaces the destination. A brush value of 6 asks for system colour 5.
    FillRegion(*s, dc->Clip(), area, 0xF0, SolidPattern(DeviceColor(*dc, *s, g_sysColor(static_cast<int>(h) - 1))));
    return 1;
  }
  return FillWith(hdc, nullptr, rect, brush, 0xF0, true);
}

KVAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  // The frame is one device pixel wide, whatever the mapping.
  RECT d = dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom);
  // Removing the rectangle inset by one pixel leaves the border. A 2 x 2 rectangle has an empty
  // inset, so it is filled completely.
  Region frame = Region::Combine(Region(d),
                                 Region(RECT{Sat(int64_t{d.left} + 1), Sat(int64_t{d.top} + 1),
                                             Sat(int64_t{d.right} - 1), Sat(int64_t{d.bottom} - 1)}),
                                 RGN_DIFF);
  auto b = LookupBrush(brush);
  Surface* s = dc->Target();
  if (!b || !s) return 0;
  FillRegion(*s, dc->Clip(), frame, 0xF0, RealizeBrush(*dc, *s, b.get()));
  return 1;
}

KVAPI void InvertRect(HDC hdc, const RECT* rect) {
  // 0x55 yields 1 exactly where the destination bit is 0, which inverts it without reading a
  // pattern.
  if (rect) FillWith(hdc, nullptr, rect, nullptr, 0x55, false);
}

KVAPI void DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
  auto dc = LookupDC(hdc);
  if (!dc) return;
  Surface* s = dc->Target();
  if (!s) return;
  RECT d = dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom);
  Region frame = Region::Combine(Region(d),
                                 Region(RECT{Sat(int64_t{d.left} + 1), Sat(int64_t{d.top} + 1),
                                             Sat(int64_t{d.right} - 1), Sat(int64_t{d.bottom} - 1)}),
                                 RGN_DIFF);
  // Every other pixel of the frame is inverted, so drawing it twice restores the surface.
  Pattern dots;
  // The pattern origin stays at surface (0, 0) rather than the rectangle's corner, so a repeated
  // call meets the same pixels.
  dots.solid = false;
  uint32_t all = s->Mask();
  // 0x5A is pattern XOR destination: a 0 cell leaves its pixel alone and the other cells flip the
  // mask bits. The checkerboard has period 2, so it continues evenly across the 8 x 8 tiles.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dots.cells[y][x] = ((x + y) & 1) ? 0 : all;
  FillRegion(*s, dc->Clip(), frame, 0x5A, dots);
}

KVAPI BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  auto r = LookupRegion(rgn);
  if (!r) return FALSE;
  // r holds a shared reference, which keeps the region alive while FillWith uses its address.
  return FillWith(hdc, &r->region, nullptr, brush, 0xF0, true);
}

KVAPI BOOL InvertRgn(HDC hdc, HRGN rgn) {
  auto r = LookupRegion(rgn);
  if (!r) return FALSE;
  return FillWith(hdc, &r->region, nullptr, nullptr, 0x55, false);
}

KVAPI BOOL PaintRgn(HDC hdc, HRGN rgn) {
  auto dc = LookupDC(hdc);
  auto r = LookupRegion(rgn);
  if (!dc || !r) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  Pattern pat = RealizeBrush(*dc, *s, nullptr);
  // Follows the DC's ROP2 mode, unlike FillRgn, which always replaces the destination.
  FillRegion(*s, dc->Clip(), RegionToSurface(*dc, r->region), Rop3FromRop2(dc->state.rop2), pat);
  return TRUE;
}

KVAPI BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
  auto dc = LookupDC(hdc);
  auto r = LookupRegion(rgn);
  auto b = LookupBrush(brush);
  if (!dc || !r || !b || width < 0 || height < 0) return FALSE;
  Surface* s = dc->Target();
  if (!s) return FALSE;
  Region area = RegionToSurface(*dc, r->region);
  // Erode makes one pass per pixel of thickness, so the cap bounds the work for extreme widths or
  // scales.
  int w = std::min(dc->ScaleWidthToDevice(width), 4096), h = std::min(dc->ScaleHeightToDevice(height), 4096);
  // The frame lies wholly inside the region, since it is what erosion removes. With w 0 and h 2,
  // only upper and lower edges are framed.
  Region frame = Region::Combine(area, Erode(area, w, h), RGN_DIFF);
  FillRegion(*s, dc->Clip(), frame, 0xF0, RealizeBrush(*dc, *s, b.get()));
  return TRUE;
}
