/*
 * Sharpens a row by weighing each inner byte against the same channel of its eight neighbours.
 */
#include "filters/fxkeen/CSharpenFilter.h"

#include <algorithm>

void CSharpenFilter::FilterRow(const BYTE* previous, const BYTE* current, const BYTE* next, BYTE* out, int width,
                               int pixelBytes) {
  const int p = pixelBytes;
  const int last = (width - 1) * p;
  for (int i = p; i < last; ++i) {
    // A centre of 100 among neighbours of 90 gives 1600 - 1080 = 520, then 130; a flat area keeps
    // its value.
    const int32_t s = -previous[i - p] - 2 * previous[i] - previous[i + p]         //
                      - 2 * current[i - p] + 16 * current[i] - 2 * current[i + p]  //
                      - next[i - p] - 2 * next[i] - next[i + p];
    out[i] = static_cast<BYTE>(std::clamp<int32_t>(s / 4, 0, 255));
  }
}
