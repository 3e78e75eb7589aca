// Region handles: creation, combination and queries. Drawing with regions is in shapes.cpp.
#include "platform/gdi/objects.h"

using namespace kv::gdi;

namespace {

HRGN NewRegion(Region r) {
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return MakeHandle<HRGN>(Insert(std::move(o)));
}

// Orders the corners, so (10,10,0,0) becomes (0,0,10,10). Region's constructor would turn the
// unordered form into an empty region.
RECT Normalised(int l, int t, int r, int b) { return RECT{l < r ? l : r, t < b ? t : b, l < r ? r : l, t < b ? b : t}; }

}  // namespace

KVAPI HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Region(Normalised(l, t, r, b))); }

KVAPI HRGN CreateRectRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

KVAPI HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Counts of 0 to 2 are accepted: FromPolygon returns an empty region for them, and the caller
  // still gets a handle to it.
  if (!points || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return NewRegion(Region::FromPolygon(points, count, fillMode));
}

KVAPI int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = LookupRegion(dst);
  auto ra = LookupRegion(a);
  // dst must already be a region, since its contents are replaced and no handle is created. b is
  // looked up only after the RGN_COPY case, which ignores it.
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.Type();
  }
  auto rb = LookupRegion(b);
  if (!rb) return ERROR;
  // The result is complete before it is assigned, so dst may be the same handle as a or b.
  d->region = Region::Combine(ra->region, rb->region, mode);
  return d->region.Type();
}

KVAPI BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = LookupRegion(a);
  auto rb = LookupRegion(b);
  if (!ra || !rb) return FALSE;
  return ra->region == rb->region ? TRUE : FALSE;
}

KVAPI int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto r = LookupRegion(rgn);
  if (!r) return ERROR;
  r->region.Offset(dx, dy);
  return r->region.Type();
}

KVAPI int GetRgnBox(HRGN rgn, RECT* rect) {
  auto r = LookupRegion(rgn);
  // For an empty region the box is all zeros and the result is NULLREGION, which is distinct from
  // ERROR.
  if (!r || !rect) return ERROR;
  *rect = r->region.Box();
  return r->region.Type();
}

KVAPI BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  auto o = LookupRegion(rgn);
  if (!o) return FALSE;
  // The handle stays the same and only its contents change.
  o->region = Region(Normalised(l, t, r, b));
  return TRUE;
}

KVAPI BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto r = LookupRegion(rgn);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

KVAPI BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  auto r = LookupRegion(rgn);
  if (!r || !rect) return FALSE;
  // Corners may come in either order; without this, Intersects would reject an inverted rectangle
  // as empty.
  return r->region.Intersects(Normalised(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}
