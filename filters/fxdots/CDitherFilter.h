// Black-and-white ordered dither: a pixel's level ((b0 + b1 + b2) / 3) >> 2 (0 to 63) against the
// 8 x 8 threshold table; white where the table value is below the level, else black.
#pragma once

#include "filters/framework/CPointFilter.h"

class CDitherFilter : public CPointFilter {
 public:
  // The threshold for column x and image row y: the column (x mod 8) selects the table's row.
  static int Threshold(int x, int y);

 protected:
  void FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int y) override;
};
