#include "filters/fxkeen/CSharpenFilter.h"

#include <algorithm>

// The weights are 20 at the centre less the outer product of (1, 2, 1) with itself, so a byte is
// 20 c - (v[x - 1] + 2 v[x] + v[x + 1]) with v the column sums previous + 2 current + next. A
// negative sum clamps to 0, and for the others s / 4 is s >> 2.
void CSharpenFilter::FilterRow(const BYTE* __restrict previous, const BYTE* __restrict current,
                               const BYTE* __restrict next, BYTE* __restrict out, int width, int pixelBytes) {
  const int p = pixelBytes;
  const int last = (width - 1) * p;
  for (int i = p; i < last; ++i) {
    const int32_t left = previous[i - p] + 2 * current[i - p] + next[i - p];
    const int32_t middle = previous[i] + 2 * current[i] + next[i];
    const int32_t right = previous[i + p] + 2 * current[i + p] + next[i + p];
    const int32_t s = 20 * current[i] - (left + 2 * middle + right);
    out[i] = static_cast<BYTE>(std::min<int32_t>(std::max<int32_t>(s, 0) >> 2, 255));
  }
}
