// A horizontal band of the drawing rectangle and where sample values fall in it.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace wavepen {

struct WaveBand {
  LONG left, top, right, bottom;

  static WaveBand Of(const RECT& r) { return WaveBand{r.left, r.top, r.right, r.bottom}; }
  // H and C: the height and the centre line (the halving truncates toward zero).
  LONG Height() const { return bottom - top; }
  LONG Centre() const { return bottom - Height() / 2 - 1; }

  // y of an unsigned 8-bit value: 255 at the top edge (or above it), 0 on the last row.
  int Y8(int v) const { return static_cast<int>(bottom - 1 - int64_t{Height()} * v / 255); }
  // y of a signed 16-bit value, the product shifted arithmetically (rounded toward minus infinity).
  int Y16(int v) const { return static_cast<int>(Centre() - ((int64_t{Height()} * v) >> 16)); }

  // A line across the band at y; LineTo leaves out the last pixel.
  void LineAcross(HDC hdc, LONG y) const {
    MoveTo(hdc, left, y);
    LineTo(hdc, right, y);
  }
};

}  // namespace wavepen
