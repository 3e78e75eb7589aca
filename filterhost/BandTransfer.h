// Moving bands of rows between a packed 24-bit DIB and a plug-in's band buffers.
//
// Band row k of a Rect is image row top + k (counted from the top), which is DIB row
// height - 1 - (top + k), since the DIB's rows run bottom-up; it lies in the buffer at k * rowBytes.
// Whole rows move (width * 3 bytes); left and right are not used. Nothing moves for a Rect that is
// not pending or whose bottom is not below its top, and rows outside the image never move.
#pragma once

#include <cstddef>

#include "filterhost/PIFilter.h"
#include "platform/kernel/windef.h"

// The largest width or height the record's 16-bit rectangles can describe.
inline constexpr int kMaxBandImageSide = 32767;

struct BandImage {
  BYTE* bits = nullptr;  // the bottom row first
  int width = 0;
  int height = 0;
  size_t stride = 0;  // width * 3 rounded up to a multiple of 4
};

// The rows of a packed DIB held in a block of blockSize bytes: an info header (biSize 40 or more)
// with 24 bits per pixel, bottom-up, width and height from 1 to kMaxBandImageSide, its colour table
// and pixels inside the block. False for anything else.
bool DescribeBandImage(void* dib, size_t blockSize, BandImage* out);

// The number of rows a Rect spans (0 when bottom is not below top).
int BandRows(const Rect& r);

// True when every row the Rect spans is a row of the image (a Rect spanning no rows is inside).
bool BandInsideImage(const BandImage& image, const Rect& r);

void ReadBand(const BandImage& image, const Rect& r, BYTE* buffer, size_t rowBytes);
void WriteBand(const BandImage& image, const Rect& r, const BYTE* buffer, size_t rowBytes);
