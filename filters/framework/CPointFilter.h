// A filter that works pixel by pixel on the row it is given; a derived class gives the row rule.
#pragma once

#include "filters/framework/CPlugInFilter.h"

class CPointFilter : public CPlugInFilter {
 public:
  CPointFilter() = default;

  // The library's About box.
  void OnAbout() override;
  int OnParameters() override;
  int OnContinue() override;

 protected:
  // One row: `width` pixels of `pixelBytes` bytes from `in` to `out`; `y` is the image row.
  virtual void FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int y) = 0;
};
