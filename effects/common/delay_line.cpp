/*
 * Sizes and lays out the work buffer of a delay effect. SizeDelayBuffer settles the total before
 * the run; BeginDelayLine then splits it into the ring and the chunk area.
 */
#include "effects/common/delay_line.h"

#include <algorithm>
#include <cmath>

#include "effects/common/sample_map.h"

namespace kv::effects {

LONG SizeDelayBuffer(uint64_t lineBytes, LONG* lpcbBuffer) {
  // The sign is tested before the cast, which would turn a negative size into a huge one. A line
  // of 20000 bytes needs at least 24096 and keeps at most 52768.
  if (!lpcbBuffer || *lpcbBuffer < 0 || uint64_t(*lpcbBuffer) < lineBytes + kDelayLeastWorkArea) return EFFERR_NOMEMORY;
  *lpcbBuffer = static_cast<LONG>(std::min<uint64_t>(uint64_t(*lpcbBuffer), lineBytes + kDelayWorkArea));
  return EFFERR_OK;
}

LONG DelayFrames(double seconds, DWORD samplesPerSec) {
  const double frames = seconds * samplesPerSec;
  // Written as a negation so that NaN also gives 0.
  if (!(frames > 0)) return 0;
  return frames >= INT32_MAX ? INT32_MAX : static_cast<LONG>(frames);
}

LONG BeginDelayLine(Run& run, LONG frames, BYTE** line) {
  const int64_t lineBytes = int64_t{frames} * run.source->cbFrame;
  // The product is 64-bit, so a long delay cannot wrap around and pass this test.
  if (frames < 1 || !run.buffer || lineBytes + run.source->cbFrame > run.cbBuffer) return EFFERR_NOMEMORY;
  *line = run.buffer;
  // The ring must be filled before run.buffer moves past it.
  FillSilence(run.layout, run.buffer, frames, run.source->cbFrame);
  run.buffer += lineBytes;
  run.cbBuffer -= static_cast<LONG>(lineBytes);
  run.framesPerChunk = run.cbBuffer / run.source->cbFrame;
  run.outputLength = static_cast<LONG>(std::min<int64_t>(int64_t{run.lLength} + frames, INT32_MAX));
  // With lStart 500, lLength 1000, a 200-frame ring and a 1600-frame source, output is 1200 but
  // only 1100 frames can be read.
  run.readLength = std::min<LONG>(static_cast<LONG>(run.source->info.dwLength) - run.lStart, run.outputLength);
  run.pasteLength = run.readLength;
  return EFFERR_OK;
}

}  // namespace kv::effects
