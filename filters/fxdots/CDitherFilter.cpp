/*
 * Turns a row into black and white by comparing each pixel's brightness with a threshold that
 * repeats every 8 pixels in both directions.
 */
#include "filters/fxdots/CDitherFilter.h"

#include <cstring>

namespace {

// The 8 x 8 Bayer matrix: row x mod 8, column y mod 8.
constexpr int16_t kThreshold[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

// The mask keeps both indices within 0 to 7, so column 10 uses table row 2.
int CDitherFilter::Threshold(int x, int y) { return kThreshold[x & 7][y & 7]; }

void CDitherFilter::FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int y) {
  if (pixelBytes < 3) return;
  for (int x = 0; x < width; ++x) {
    const BYTE* pixel = in + static_cast<size_t>(x) * pixelBytes;
    // An average of 128 gives level 32, so the 32 thresholds from 0 to 31 yield white: half of an
    // evenly grey area.
    const int level = ((pixel[0] + pixel[1] + pixel[2]) / 3) >> 2;
    const BYTE value = Threshold(x, y) < level ? 255 : 0;
    std::memset(out + static_cast<size_t>(x) * pixelBytes, value, static_cast<size_t>(pixelBytes));
  }
}
