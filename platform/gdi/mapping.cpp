// Mapping modes: window and viewport origins and extents, and the point conversions.
#include <cstdlib>

#include "platform/gdi/dc.h"

using namespace kv::gdi;

namespace {

DWORD Pack(POINT p) { return static_cast<DWORD>(MAKELONG(p.x, p.y)); }
DWORD Pack(SIZE s) { return static_cast<DWORD>(MAKELONG(s.cx, s.cy)); }

bool Scalable(const DCState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

// In MM_ISOTROPIC one logical unit is as wide as it is high: the viewport extent with the larger
// scale shrinks to the other's.
void FixIsotropic(DCObject& dc) {
  DCState& s = dc.state;
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  int64_t wx = std::llabs(s.windowExt.cx), wy = std::llabs(s.windowExt.cy);
  int64_t vx = std::llabs(s.viewportExt.cx), vy = std::llabs(s.viewportExt.cy);
  // Compare vx / wx with vy / wy.
  if (vx * wy < vy * wx) {
    int64_t n = MulDivRound(wy, vx, wx);
    s.viewportExt.cy = static_cast<LONG>(s.viewportExt.cy < 0 ? -n : n);
  } else if (vx * wy > vy * wx) {
    int64_t n = MulDivRound(wx, vy, wy);
    s.viewportExt.cx = static_cast<LONG>(s.viewportExt.cx < 0 ? -n : n);
  }
}

// The metric and English modes: `unitsPerInch` logical units per inch of the device, y up.
void SetFixedExtents(DCObject& dc, int unitsPerInch) {
  dc.state.windowExt = SIZE{static_cast<LONG>(MulDivRound(dc.deviceWidth, unitsPerInch, dc.logPixels)),
                            static_cast<LONG>(MulDivRound(dc.deviceHeight, unitsPerInch, dc.logPixels))};
  dc.state.viewportExt = SIZE{dc.deviceWidth, -dc.deviceHeight};
}

// The Win16 form of a call that stores a point or size: that value packed, 0 on failure.
template <class T, class Call>
DWORD Packed(Call call) {
  T value{0, 0};
  return call(&value) ? Pack(value) : 0;
}

// A point or size of the DC's state, into *out.
template <class T>
BOOL GetField(HDC hdc, T DCState::*field, T* out) {
  auto dc = LookupDC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->state.*field;
  return TRUE;
}

// A window or viewport origin: the old one into *old (when given), then the new one.
BOOL SetOrg(HDC hdc, POINT DCState::*org, int x, int y, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.*org;
  dc->state.*org = POINT{x, y};
  return TRUE;
}

// An origin moved by (dx, dy), saturating.
BOOL OffsetOrg(HDC hdc, POINT DCState::*org, int dx, int dy, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->state.*org;
  if (old) *old = p;
  p.x = Sat(int64_t{p.x} + dx);
  p.y = Sat(int64_t{p.y} + dy);
  return TRUE;
}

// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; elsewhere the call is ignored. A zero
// extent is refused.
BOOL SetExt(HDC hdc, SIZE DCState::*ext, int x, int y, SIZE* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.*ext;
  if (!Scalable(dc->state)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->state.*ext = SIZE{x, y};
  FixIsotropic(*dc);
  return TRUE;
}

}  // namespace

KVAPI int SetMapMode(HDC hdc, int mode) {
  auto dc = LookupDC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DCState& s = dc->state;
  int old = s.mapMode;
  s.mapMode = mode;
  switch (mode) {
    case MM_TEXT:
      s.windowExt = SIZE{1, 1};
      s.viewportExt = SIZE{1, 1};
      break;
    case MM_LOMETRIC:
      SetFixedExtents(*dc, 254);
      break;  // 0.1 mm
    case MM_HIMETRIC:
      SetFixedExtents(*dc, 2540);
      break;  // 0.01 mm
    case MM_LOENGLISH:
      SetFixedExtents(*dc, 100);
      break;  // 0.01 inch
    case MM_HIENGLISH:
      SetFixedExtents(*dc, 1000);
      break;  // 0.001 inch
    case MM_TWIPS:
      SetFixedExtents(*dc, 1440);
      break;  // 1/1440 inch
    case MM_ISOTROPIC:
      if (old != MM_ANISOTROPIC && old != MM_ISOTROPIC) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
      }
      FixIsotropic(*dc);
      break;
    default:
      break;
  }
  return old;
}

KVAPI int GetMapMode(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->state.mapMode : 0;
}

KVAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrg(hdc, &DCState::windowOrg, x, y, old); }
KVAPI BOOL GetWindowOrgEx(HDC hdc, POINT* p) { return GetField(hdc, &DCState::windowOrg, p); }
KVAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrg(hdc, &DCState::viewportOrg, x, y, old); }
KVAPI BOOL GetViewportOrgEx(HDC hdc, POINT* p) { return GetField(hdc, &DCState::viewportOrg, p); }
KVAPI BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  return OffsetOrg(hdc, &DCState::windowOrg, dx, dy, old);
}
KVAPI BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  return OffsetOrg(hdc, &DCState::viewportOrg, dx, dy, old);
}
KVAPI BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) { return SetExt(hdc, &DCState::windowExt, x, y, old); }
KVAPI BOOL GetWindowExtEx(HDC hdc, SIZE* e) { return GetField(hdc, &DCState::windowExt, e); }
KVAPI BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) { return SetExt(hdc, &DCState::viewportExt, x, y, old); }
KVAPI BOOL GetViewportExtEx(HDC hdc, SIZE* e) { return GetField(hdc, &DCState::viewportExt, e); }

// The Win16 forms: the old (or current) value packed into a DWORD, 0 on failure.
KVAPI DWORD SetWindowOrg(HDC hdc, int x, int y) {
  return Packed<POINT>([&](POINT* old) { return SetWindowOrgEx(hdc, x, y, old); });
}
KVAPI DWORD GetWindowOrg(HDC hdc) {
  return Packed<POINT>([&](POINT* p) { return GetWindowOrgEx(hdc, p); });
}
KVAPI DWORD SetViewportOrg(HDC hdc, int x, int y) {
  return Packed<POINT>([&](POINT* old) { return SetViewportOrgEx(hdc, x, y, old); });
}
KVAPI DWORD GetViewportOrg(HDC hdc) {
  return Packed<POINT>([&](POINT* p) { return GetViewportOrgEx(hdc, p); });
}
KVAPI DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) {
  return Packed<POINT>([&](POINT* old) { return OffsetWindowOrgEx(hdc, dx, dy, old); });
}
KVAPI DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) {
  return Packed<POINT>([&](POINT* old) { return OffsetViewportOrgEx(hdc, dx, dy, old); });
}
KVAPI DWORD SetWindowExt(HDC hdc, int x, int y) {
  return Packed<SIZE>([&](SIZE* old) { return SetWindowExtEx(hdc, x, y, old); });
}
KVAPI DWORD GetWindowExt(HDC hdc) {
  return Packed<SIZE>([&](SIZE* s) { return GetWindowExtEx(hdc, s); });
}
KVAPI DWORD SetViewportExt(HDC hdc, int x, int y) {
  return Packed<SIZE>([&](SIZE* old) { return SetViewportExtEx(hdc, x, y, old); });
}
KVAPI DWORD GetViewportExt(HDC hdc) {
  return Packed<SIZE>([&](SIZE* s) { return GetViewportExtEx(hdc, s); });
}

KVAPI BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  auto dc = LookupDC(hdc);
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->LpToDp(points[i]);
  return TRUE;
}

KVAPI BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  auto dc = LookupDC(hdc);
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->DpToLp(points[i]);
  return TRUE;
}
