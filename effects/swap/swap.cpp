/*
 * Exchanges the two samples of each frame in place in the chunk's buffer. A stream without exactly
 * two channels is refused in prepare, and begin tests the run's layout too, so process has only
 * 8-bit and 16-bit stereo to tell apart.
 */
#include "effects/swap/swap.h"

#include <cstring>
#include <utility>

namespace kv::effects::swap {
namespace {

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  if (format.wf.nChannels != 2) return EFFERR_LAYOUT;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG begin(Run& run) { return IsStereo(run.layout) ? EFFERR_OK : EFFERR_LAYOUT; }

LONG process(Run& run, const Chunk& chunk) {
  BYTE* p = chunk.frames;
  if (run.layout == LAYOUT_STEREO8) {
    for (LONG i = 0; i < chunk.count; ++i, p += 2) std::swap(p[0], p[1]);
  } else {
    for (LONG i = 0; i < chunk.count; ++i, p += 4) {
      uint32_t frame;
      std::memcpy(&frame, p, 4);
      // Rotating by 16 bits moves each sample whole, so its own byte order stays: bytes L0 L1 R0
      // R1 become R0 R1 L0 L1.
      frame = frame << 16 | frame >> 16;
      std::memcpy(p, &frame, 4);
    }
  }
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Swap Channels",
    .description = "Switch the left and right channels in stereo audio.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 1,
    .caption = "Swapping channels...",
    .reset = nullptr,
    .prepare = prepare,
    .begin = begin,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::swap
