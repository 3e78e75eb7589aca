/*
 * Limits each read to the sample buffer's capacity and to the frames left in the stream.
 */
#include "drawing/waveform/ReadSamples.h"

#include <algorithm>

namespace wavepen {

LONG ReadSamples(PAVISTREAM pavi, uint8_t* buffer, const PcmLayout& layout, int64_t position) {
  AVISTREAMINFO si{};
  AVIStreamInfo(pavi, &si, sizeof si);
  // Tested first because the position is narrowed to a 32-bit LONG below.
  if (position > INT32_MAX) return 0;
  const int64_t n = std::min<int64_t>(int64_t{si.dwLength} - position, layout.framesPerFill);
  if (n <= 0) return 0;
  const LONG frames = static_cast<LONG>(n);
  AVIStreamRead(pavi, static_cast<LONG>(position), frames, buffer, frames * layout.blockAlign, nullptr, nullptr);
  return frames;
}

}  // namespace wavepen
