// A filter over a 3 x 3 neighbourhood, fed one row at a time: it keeps the two rows before the
// current input row and writes each output row one row behind the input. The first and the last
// image rows, and the first and last columns, pass through unchanged; a derived class gives the
// pixel rule for the rows between.
#pragma once

#include <cstddef>

#include "filters/framework/CPlugInFilter.h"

class CRowWindowFilter : public CPlugInFilter {
 public:
  CRowWindowFilter() = default;
  ~CRowWindowFilter() override;

  // The library's About box.
  void OnAbout() override;
  int OnParameters() override;
  // The base's start, then the two row buffers (W * 3 + 10 bytes each) when they do not exist yet.
  int OnStart() override;
  int OnContinue() override;
  BOOL NextRow() override;

 protected:
  // Output row r - 1 from the rows r - 2, r - 1 and r: `width` pixels of `pixelBytes` bytes; the
  // first and last pixel are copied from `current` by the caller.
  virtual void FilterRow(const BYTE* previous, const BYTE* current, const BYTE* next, BYTE* out, int width,
                         int pixelBytes) = 0;

 private:
  void RowOperation();
  void FreeRows();

  int16_t m_bSecondRow = 0;
  BYTE* m_pPrevious = nullptr;
  BYTE* m_pCurrent = nullptr;
};
