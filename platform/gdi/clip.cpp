// The application's clip region: kept in device coordinates, combined with the visible and paint
// regions when drawing.
#include <algorithm>

#include "platform/gdi/dc.h"

using namespace kv::gdi;

namespace {

// "Everything": the start of a clip that only excludes.
constexpr int kHuge = 1 << 28;

// The corners are sorted after mapping, because a reversed axis or a caller's swapped corners
// would otherwise give an inside-out rectangle.
RECT DeviceRect(const DCObject& dc, int l, int t, int r, int b) {
  POINT a = dc.LpToDp(POINT{l, t}), c = dc.LpToDp(POINT{r, b});
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Reports the type of the DC's effective clip, not of the application's region alone.
int ClipType(DCObject& dc) { return dc.Clip().Type(); }

int CombineClip(HDC hdc, int l, int t, int r, int b, int mode) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  // With no clip set, drawing is unrestricted, so the huge rectangle stands in for it:
  // intersecting leaves just the new rectangle, and excluding leaves everything around it.
  Region base = dc->state.clip ? *dc->state.clip : Region(RECT{-kHuge, -kHuge, kHuge, kHuge});
  dc->state.clip = Region::Combine(base, Region(DeviceRect(*dc, l, t, r, b)), mode);
  // Must follow the change to state.clip and come before the type is read, so that the result
  // describes the new clip.
  dc->ClipChanged();
  return ClipType(*dc);
}

}  // namespace

KVAPI int SelectClipRgn(HDC hdc, HRGN rgn) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  if (rgn) {
    auto r = LookupRegion(rgn);
    // A bad region handle returns before anything is changed, so the old clip stays. A null handle
    // removes the clip instead.
    if (!r) return ERROR;
    dc->state.clip = r->region;
  } else {
    dc->state.clip.reset();
  }
  dc->ClipChanged();
  return ClipType(*dc);
}

KVAPI int IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClip(hdc, l, t, r, b, RGN_AND); }

KVAPI int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClip(hdc, l, t, r, b, RGN_DIFF); }

KVAPI int OffsetClipRgn(HDC hdc, int dx, int dy) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  if (dc->state.clip) {
    // The sign factors turn the offset round when exactly one of the window and viewport extents
    // is negative; two negatives cancel.
    dc->state.clip->Offset(
        dc->ScaleWidthToDevice(dx) * (dc->state.windowExt.cx < 0 ? -1 : 1) * (dc->state.viewportExt.cx < 0 ? -1 : 1),
        dc->ScaleHeightToDevice(dy) * (dc->state.windowExt.cy < 0 ? -1 : 1) * (dc->state.viewportExt.cy < 0 ? -1 : 1));
    dc->ClipChanged();
  }
  return ClipType(*dc);
}

KVAPI int GetClipBox(HDC hdc, RECT* rect) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return ERROR;
  const Region& clip = dc->Clip();
  if (clip.Empty()) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  RECT b = clip.Box();
  // The clip box is in surface pixels, so the DC's origin is taken off before converting to
  // logical units. With an origin of 100, a left edge of 130 is device 30.
  POINT a = dc->DpToLp(POINT{Sat(int64_t{b.left} - dc->origin.x), Sat(int64_t{b.top} - dc->origin.y)});
  POINT c = dc->DpToLp(POINT{Sat(int64_t{b.right} - dc->origin.x), Sat(int64_t{b.bottom} - dc->origin.y)});
  *rect = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return clip.Type();
}

KVAPI BOOL PtVisible(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  // The effective clip is in surface pixels, so the point is mapped there, not to device
  // coordinates.
  POINT p = dc->LpToSurface(POINT{x, y});
  return dc->Clip().Contains(p.x, p.y) ? TRUE : FALSE;
}

KVAPI BOOL RectVisible(HDC hdc, const RECT* rect) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  // True as soon as part of the rectangle meets the clip; it need not lie wholly inside.
  return dc->Clip().Intersects(dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}
