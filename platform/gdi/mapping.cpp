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

KVAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.windowOrg;
  dc->state.windowOrg = POINT{x, y};
  return TRUE;
}
KVAPI BOOL GetWindowOrgEx(HDC hdc, POINT* p) {
  auto dc = LookupDC(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->state.windowOrg;
  return TRUE;
}
KVAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.viewportOrg;
  dc->state.viewportOrg = POINT{x, y};
  return TRUE;
}
KVAPI BOOL GetViewportOrgEx(HDC hdc, POINT* p) {
  auto dc = LookupDC(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->state.viewportOrg;
  return TRUE;
}
KVAPI BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.windowOrg;
  dc->state.windowOrg.x = Sat(int64_t{dc->state.windowOrg.x} + dx);
  dc->state.windowOrg.y = Sat(int64_t{dc->state.windowOrg.y} + dy);
  return TRUE;
}
KVAPI BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.viewportOrg;
  dc->state.viewportOrg.x = Sat(int64_t{dc->state.viewportOrg.x} + dx);
  dc->state.viewportOrg.y = Sat(int64_t{dc->state.viewportOrg.y} + dy);
  return TRUE;
}

// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; elsewhere the call is ignored. A zero
// extent is refused.
KVAPI BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.windowExt;
  if (!Scalable(dc->state)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->state.windowExt = SIZE{x, y};
  FixIsotropic(*dc);
  return TRUE;
}
KVAPI BOOL GetWindowExtEx(HDC hdc, SIZE* e) {
  auto dc = LookupDC(hdc);
  if (!dc || !e) return FALSE;
  *e = dc->state.windowExt;
  return TRUE;
}
KVAPI BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.viewportExt;
  if (!Scalable(dc->state)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->state.viewportExt = SIZE{x, y};
  FixIsotropic(*dc);
  return TRUE;
}
KVAPI BOOL GetViewportExtEx(HDC hdc, SIZE* e) {
  auto dc = LookupDC(hdc);
  if (!dc || !e) return FALSE;
  *e = dc->state.viewportExt;
  return TRUE;
}

KVAPI DWORD SetWindowOrg(HDC hdc, int x, int y) {
  POINT old{0, 0};
  return SetWindowOrgEx(hdc, x, y, &old) ? Pack(old) : 0;
}
KVAPI DWORD GetWindowOrg(HDC hdc) {
  POINT p{0, 0};
  return GetWindowOrgEx(hdc, &p) ? Pack(p) : 0;
}
KVAPI DWORD SetViewportOrg(HDC hdc, int x, int y) {
  POINT old{0, 0};
  return SetViewportOrgEx(hdc, x, y, &old) ? Pack(old) : 0;
}
KVAPI DWORD GetViewportOrg(HDC hdc) {
  POINT p{0, 0};
  return GetViewportOrgEx(hdc, &p) ? Pack(p) : 0;
}
KVAPI DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) {
  POINT old{0, 0};
  return OffsetWindowOrgEx(hdc, dx, dy, &old) ? Pack(old) : 0;
}
KVAPI DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) {
  POINT old{0, 0};
  return OffsetViewportOrgEx(hdc, dx, dy, &old) ? Pack(old) : 0;
}
KVAPI DWORD SetWindowExt(HDC hdc, int x, int y) {
  SIZE old{0, 0};
  return SetWindowExtEx(hdc, x, y, &old) ? Pack(old) : 0;
}
KVAPI DWORD GetWindowExt(HDC hdc) {
  SIZE s{0, 0};
  return GetWindowExtEx(hdc, &s) ? Pack(s) : 0;
}
KVAPI DWORD SetViewportExt(HDC hdc, int x, int y) {
  SIZE old{0, 0};
  return SetViewportExtEx(hdc, x, y, &old) ? Pack(old) : 0;
}
KVAPI DWORD GetViewportExt(HDC hdc) {
  SIZE s{0, 0};
  return GetViewportExtEx(hdc, &s) ? Pack(s) : 0;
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
