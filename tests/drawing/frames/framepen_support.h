// Test helpers for FRAMEPEN: the module's entries, and DIBs of one header, colour table and bits.
#pragma once

#include <cstring>
#include <vector>

#include "drawing/frames/framepen.h"
#include "tests/drawing/loaded_module.h"

namespace framepen::test {

struct FramePen {
  drawtest::LoadedModule module{"FRAMEPEN.DLL"};
  LPFNFRAMEPENINIT init = module.Entry<LPFNFRAMEPENINIT>(FRAMEPEN_INIT);
  LPFNFRAMEPENQUIT quit = module.Entry<LPFNFRAMEPENQUIT>(FRAMEPEN_QUIT);
  LPFNFRAMEPENGETCAPS getCaps = module.Entry<LPFNFRAMEPENGETCAPS>(FRAMEPEN_GETCAPS);
  LPFNFRAMEPENBEGINDRAW beginDraw = module.Entry<LPFNFRAMEPENBEGINDRAW>(FRAMEPEN_BEGINDRAW);
  LPFNFRAMEPENENDDRAW endDraw = module.Entry<LPFNFRAMEPENENDDRAW>(FRAMEPEN_ENDDRAW);
  LPFNFRAMEPENDRAWDIB drawDib = module.Entry<LPFNFRAMEPENDRAWDIB>(FRAMEPEN_DRAWDIB);
  LPFNFRAMEPENSETPALETTE setPalette = module.Entry<LPFNFRAMEPENSETPALETTE>(FRAMEPEN_SETPALETTE);
  LPFNFRAMEPENGETPALETTE getPalette = module.Entry<LPFNFRAMEPENGETPALETTE>(FRAMEPEN_GETPALETTE);
  LPFNFRAMEPENCODEC decompressDib = module.Entry<LPFNFRAMEPENCODEC>(FRAMEPEN_DECOMPRESSDIB);
  LPFNFRAMEPENCODEC compressDib = module.Entry<LPFNFRAMEPENCODEC>(FRAMEPEN_COMPRESSDIB);
  LPFNFRAMEPENCONVERTDIB convertDib = module.Entry<LPFNFRAMEPENCONVERTDIB>(FRAMEPEN_CONVERTDIB);

  bool ok() const { return module.loaded() && init && convertDib && drawDib; }
};

// A DIB for conversions: the header with exactly `colors` table entries behind it (so that a
// read past the table is a read past the block), and bits of the given fill.
struct Dib {
  std::vector<uint8_t> format;
  std::vector<uint8_t> bits;

  Dib(LONG width, LONG height, int bitCount, int colors = 0, uint8_t fill = 0) {
    format.assign(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<size_t>(colors), 0);
    BITMAPINFOHEADER* h = header();
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    h->biClrUsed = static_cast<DWORD>(colors);
    const int64_t rows = height > 0 ? height : 0;
    bits.assign(static_cast<size_t>(std::max<int64_t>(Stride() * rows, 0)), fill);
  }
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(format.data()); }
  RGBQUAD* table() { return reinterpret_cast<RGBQUAD*>(format.data() + sizeof(BITMAPINFOHEADER)); }
  int64_t Stride() const {
    auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
    return (int64_t{h->biWidth} * h->biBitCount + 31) / 32 * 4;
  }
  uint8_t* Row(int i) { return bits.data() + Stride() * i; }
};

}  // namespace framepen::test
