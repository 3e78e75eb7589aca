// Sharpen: each inner pixel from its 3 x 3 neighbourhood with the weights
//   -1 -2 -1 / -2 16 -2 / -1 -2 -1 (they add up to 4), divided by 4, truncated and clamped.
#pragma once

#include "filters/framework/CRowWindowFilter.h"

class CSharpenFilter : public CRowWindowFilter {
 protected:
  void FilterRow(const BYTE* previous, const BYTE* current, const BYTE* next, BYTE* out, int width,
                 int pixelBytes) override;
};
