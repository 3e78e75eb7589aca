// The drawing both entries share: format, pens, bands and centre lines, then one vertical line per
// pixel column from the smallest to the largest sample value the column covers. QUICKDRAW takes
// every S-th frame only, DRAW every frame (S = 1).
#pragma once

#include "drawing/drawerr.h"
#include "platform/avifile/avifile.h"
#include "platform/gdi/gdi.h"

namespace wavepen {

struct WaveRequest {
  HDC hdc;
  const RECT* rect;
  PAVISTREAM pavi;
  LONG start;
  LONG count;
  bool left, right, merge;
  bool quick;
};

DRAWERR DrawWaveform(const WaveRequest& req);

// QUICKDRAW's step: lCount / 2048 + 1, at most 32.
LONG QuickStep(LONG count);

}  // namespace wavepen
