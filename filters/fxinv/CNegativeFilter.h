// Negative: every byte becomes 255 minus itself.
#pragma once

#include "filters/framework/CPointFilter.h"

class CNegativeFilter : public CPointFilter {
 protected:
  void FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int y) override;
};
