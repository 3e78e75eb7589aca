// The slider's geometry: its rectangle, the thumbs' rectangles and the mapping between values and
// pixels.
#pragma once

#include "platform/user/user.h"

namespace glidebar {

constexpr int kThumbLength = 21;

struct Geometry {
  RECT slider{};  // the client rectangle, one pixel narrower when its width is even
  bool horizontal = false;
  bool stereo = false;
};
Geometry GeometryOf(HWND hwnd);

// Pixel of a thumb's near edge for a value, and the value of a pixel (not clamped). A range whose
// max is not above its min maps every value to pixel 0 and every pixel to min; so does a slider
// too short for a thumb to travel.
int ValueToPixel(const Geometry& g, int min, int max, int value);
int PixelToValue(const Geometry& g, int min, int max, int pixel);

// The rectangle of thumb 1 or 2 with its near edge at `pixel`.
RECT ThumbRect(const Geometry& g, int thumb, int pixel);

}  // namespace glidebar
