// Average: each inner pixel becomes the mean of its 3 x 3 neighbourhood, per channel, truncated.
#pragma once

#include "filters/framework/CRowWindowFilter.h"

class CAverageFilter : public CRowWindowFilter {
 public:
  // bufferSpace = the two row buffers' bytes.
  int OnPrepare() override;

 protected:
  void FilterRow(const BYTE* __restrict previous, const BYTE* __restrict current, const BYTE* __restrict next,
                 BYTE* __restrict out, int width, int pixelBytes) override;
};
