#include "filters/fxinv/CNegativeFilter.h"

#include <cstdint>
#include <cstring>

void CNegativeFilter::FilterRow(const BYTE* in, BYTE* out, int width, int pixelBytes, int) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
  size_t i = 0;
  // 255 - b is the complement of b: eight bytes at a time.
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, in + i, sizeof word);
    word = ~word;
    std::memcpy(out + i, &word, sizeof word);
  }
  for (; i < n; ++i) out[i] = static_cast<BYTE>(255 - in[i]);
}
