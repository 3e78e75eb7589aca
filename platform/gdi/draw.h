// Helpers shared by the line, shape and region drawing calls. Coordinates are surface
// coordinates unless a name says otherwise.
#pragma once

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/region.h"

namespace kv::gdi {

// The DC's pen, ready to draw on one surface.
struct PenDraw {
  bool none = false;
  uint32_t color = 0;
  uint32_t bk = 0;
  bool opaqueGaps = false;          // styled pens fill their gaps with the background colour when OPAQUE
  uint8_t rop = 0xF0;               // the pen's ROP2 as a ROP3 with the pen as pattern
  int width = 1;                    // device pixels
  const uint8_t* dashes = nullptr;  // alternating on and off run lengths; null for solid
  int dashCount = 0;
  int dashTotal = 0;
  int phase = 0;  // pixels already drawn along a polyline
};
PenDraw RealizePen(const DCObject& dc, const screen::Surface& s);

// A one-pixel line from a to b, leaving out b (Bresenham, as the platform draws it), or for a wide
// pen the region it covers (added to `wide`).
void DrawThinLine(screen::Surface& s, const Region& clip, POINT a, POINT b, PenDraw& pen);
void AddWideLine(Region& wide, POINT a, POINT b, int width, const RECT& limit);
// Draws a path of points through the pen (closed: back to the first point).
void DrawPath(DCObject& dc, screen::Surface& s, const std::vector<POINT>& pts, bool closed);

// A logical region in surface coordinates.
Region RegionToSurface(const DCObject& dc, const Region& logical);
// The pixels of `r` at least `w` pixels from its left or right edge and `h` from its top or bottom.
Region Erode(const Region& r, int w, int h);

}  // namespace kv::gdi
