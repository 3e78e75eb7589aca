// Average: each inner pixel becomes the mean of its 3 x 3 neighbourhood, per channel, truncated.
#pragma once

#include "filters/framework/CRowWindowFilter.h"

class CAverageFilter : public CRowWindowFilter {
 public:
  // bufferSpace = the two row buffers' bytes.
  int OnPrepare() override;

 protected:
  void FilterRow(const BYTE* previous, const BYTE* current, const BYTE* next, BYTE* out, int width,
                 int pixelBytes) override;
};
