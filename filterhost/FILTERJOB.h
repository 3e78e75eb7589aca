// The run descriptor that a tool hands to its filter manager for one run.
#pragma once

#include "filterhost/PIFilter.h"
#include "platform/kernel/windef.h"

struct FILTERIMAGE {
  int16_t nWidth;
  int16_t nHeight;
  int16_t nPlanes;  // always 3
  void* lpbi;       // the packed DIB's BITMAPINFOHEADER
  DWORD cbDib;      // the size of the block that holds the packed DIB
};

struct FILTERJOB {
  FILTERIMAGE source;
  FILTERIMAGE destination;  // the same DIB as the source: the filter runs in place
  FOTOHANDLE parameters;    // goes into the run and comes back out of it
};
