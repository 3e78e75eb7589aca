/*
 * Creates the pens one drawing call needs and deletes them when it ends.
 */
#include "drawing/waveform/WavePens.h"

namespace wavepen {

// Members initialise in declaration order, so blue_ exists by the time old_ selects it.
WavePens::WavePens(HDC hdc)
    : hdc_(hdc),
      black_(CreatePen(PS_SOLID, 1, 0x000000)),
      blue_(CreatePen(PS_SOLID, 1, 0xFF0000)),
      red_(CreatePen(PS_SOLID, 1, 0x0000FF)),
      old_(SelectObject(hdc, blue_)) {}

WavePens::~WavePens() {
  // A pen must not be deleted while selected, so the former one goes back first.
  if (old_) SelectObject(hdc_, old_);
  DeleteObject(black_);
  DeleteObject(blue_);
  DeleteObject(red_);
}

}  // namespace wavepen
