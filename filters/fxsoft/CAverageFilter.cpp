/*
 * Smooths a row by averaging 3 x 3 bytes of one channel; the first and last pixels are not written
 * here.
 */
#include "filters/fxsoft/CAverageFilter.h"

int CAverageFilter::OnPrepare() {
  if (!m_pRecord) return 0;
  const int32_t width = m_pRecord->filterRect.right - m_pRecord->filterRect.left;
  // A width of 100 requests 2 * (300 + 10) = 620 bytes.
  m_pRecord->bufferSpace = 2 * (width * 3 + 10);
  return 1;
}

void CAverageFilter::FilterRow(const BYTE* previous, const BYTE* current, const BYTE* next, BYTE* out, int width,
                               int pixelBytes) {
  const int p = pixelBytes;
  const int last = (width - 1) * p;
  for (int i = p; i < last; ++i) {
    const unsigned sum = previous[i - p] + previous[i] + previous[i + p] + current[i - p] + current[i] +
                         current[i + p] + next[i - p] + next[i] + next[i + p];
    // Nine bytes add up to at most 2295, and the mean fits a byte again.
    out[i] = static_cast<BYTE>(sum / 9u);
  }
}
