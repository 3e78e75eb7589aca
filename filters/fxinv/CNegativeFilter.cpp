/*
 * Inverts width * pixelBytes bytes in one run, so bytes beyond the first three of a pixel are
 * inverted too.
 */
#include "filters/fxinv/CNegativeFilter.h"

void CNegativeFilter::FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(255 - in[i]);
}
