// Value and pixel, as 32-bit signed arithmetic with truncating division (computed wide so that no
// product overflows).
#include "slider/slider_geometry.h"

#include "slider/glidebar.h"

namespace glidebar {

Geometry GeometryOf(HWND hwnd) {
  Geometry g;
  GetClientRect(hwnd, &g.slider);
  if ((g.slider.right - g.slider.left) % 2 == 0) g.slider.right -= 1;
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  g.horizontal = (style & SLDS_HORIZONTAL) != 0;
  g.stereo = (style & SLDS_STEREO) != 0;
  return g;
}

static int Extent(const Geometry& g) {
  return g.horizontal ? g.slider.right - g.slider.left : g.slider.bottom - g.slider.top;
}

int ValueToPixel(const Geometry& g, int min, int max, int value) {
  if (max <= min) return 0;
  int64_t travel = (int64_t)(value - min) * (Extent(g) - kThumbLength) / (max - min);
  if (g.horizontal) return (int)travel;
  return (int)(g.slider.bottom - travel - kThumbLength);
}

int PixelToValue(const Geometry& g, int min, int max, int pixel) {
  // The divisor is the extent less 22: a vertical slider 22 pixels high (or anything shorter)
  // would divide by zero or by a negative number; it maps every pixel to min.
  int divisor = Extent(g) - (kThumbLength + 1);
  if (max <= min || divisor <= 0) return min;
  int64_t offset = g.horizontal ? pixel - g.slider.left : (g.slider.bottom - pixel - kThumbLength) - g.slider.top;
  return (int)(min + offset * (max - min) / divisor);
}

RECT ThumbRect(const Geometry& g, int thumb, int pixel) {
  const RECT& s = g.slider;
  RECT r{};
  if (g.horizontal) {
    r.left = pixel;
    r.right = pixel + kThumbLength;
    int m = (s.bottom - s.top) / 2 + s.top + 1;
    r.top = s.top + 1;
    r.bottom = s.bottom - 1;
    if (g.stereo) {
      if (thumb == 1)
        r.top = m;
      else
        r.bottom = m;
    }
  } else {
    r.top = pixel;
    r.bottom = pixel + kThumbLength;
    int m = (s.right - s.left) / 2 + s.left + 1;
    r.left = s.left + 1;
    r.right = s.right - 1;
    if (g.stereo) {
      if (thumb == 1)
        r.right = m;
      else
        r.left = m;
    }
  }
  return r;
}

}  // namespace glidebar
