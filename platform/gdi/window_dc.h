// The device-context interface for the window manager (and for page surfaces of printing): DCs
// onto a surface with an origin, a visible region and a paint region. The suite never includes
// this; GetDC, ReleaseDC, BeginPaint and EndPaint are built on it. See README.md.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/screen/surface.h"

namespace kv::gdi {

struct SurfaceDCOptions {
  POINT origin{0, 0};              // where the DC's device point (0, 0) lies on the surface
  HRGN visible = nullptr;          // copied; in surface coordinates; null: the whole surface
  int technology = DT_RASDISPLAY;  // GetDeviceCaps(TECHNOLOGY)
  int logPixels = 96;              // GetDeviceCaps(LOGPIXELSX/Y); HORZSIZE/VERTSIZE follow
  uintptr_t owner = 0;             // free for the caller (a window handle); see GetDCOwner
};

// A DC onto any surface (a page, a window's own backing surface). Its defaults are the platform's:
// BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE, black text on an opaque white background,
// R2_COPYPEN, MM_TEXT, BLACKONWHITE. Drawing never leaves surface ∩ visible ∩ paint ∩ clip.
HDC CreateSurfaceDC(std::shared_ptr<screen::Surface> surface, const SurfaceDCOptions& options);

// A DC onto the current screen surface (what GetDC(hwnd) hands out): origin at the window's client
// origin in screen coordinates, clipped to `visible` (screen coordinates; null: the whole screen).
HDC CreateWindowDC(POINT origin, HRGN visible, uintptr_t owner = 0);

// Moves a live DC (a window moved); the logical state stays.
BOOL SetDCOrigin(HDC hdc, POINT origin);
BOOL GetDCOrigin(HDC hdc, POINT* origin);
// Replaces the visible region (surface coordinates, copied; null: the whole surface).
BOOL SetDCVisibleRegion(HDC hdc, HRGN visible);
// BeginPaint's clip: the update region in surface coordinates (copied), intersected with the
// visible region and the application's clip; null (EndPaint) removes it.
BOOL SetDCPaintRegion(HDC hdc, HRGN update);
// Puts a DC back into its default state: default objects and attributes, no clip region, no
// saved states (a common DC handed out again by GetDC).
BOOL ResetDC(HDC hdc);
// FillRect takes (HBRUSH)(COLOR_* + 1) as the system colour's brush; USER tells GDI the colours.
// GDI handles never fall below 32, so the two cannot be confused. Null: such brushes fail.
void SetSystemColorLookup(COLORREF (*getSysColor)(int index));

uintptr_t GetDCOwner(HDC hdc);  // 0 for a bad handle
BOOL IsDC(HDC hdc);
// The surface a DC draws on (the selected bitmap's for a memory DC), or null.
std::shared_ptr<screen::Surface> GetDCSurface(HDC hdc);

}  // namespace kv::gdi
