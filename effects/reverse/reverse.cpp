// REVERSE: turns the selected range around in time, frame by frame. The range is read in chunks
// from its end towards its start and each chunk is reversed in itself, so the output holds the
// whole range backwards.
#include <algorithm>
#include <cstring>

#include "effects/common/effect_module.h"

namespace {

using kv::effects::Chunk;
using kv::effects::Run;

LONG prepare(PAVISTREAM, LONG, LONG, LONG* lpcbBuffer, HWND) {
  kv::effects::CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG begin(Run& run) {
  run.order = kv::effects::ReadOrder::kBackward;
  return EFFERR_OK;
}

// Frame i and frame n - 1 - i change places; a frame moves whole, so its channels keep their order.
template <size_t kFrame>
void reverseFrames(BYTE* frames, LONG n) {
  BYTE* a = frames;
  BYTE* b = frames + static_cast<size_t>(n - 1) * kFrame;
  for (LONG i = 0; i < n / 2; ++i, a += kFrame, b -= kFrame) {
    BYTE t[kFrame];
    std::memcpy(t, a, kFrame);
    std::memcpy(a, b, kFrame);
    std::memcpy(b, t, kFrame);
  }
}

LONG process(Run& run, const Chunk& chunk) {
  switch (run.source->cbFrame) {
    case 1:
      std::reverse(chunk.frames, chunk.frames + chunk.count);
      break;
    case 2:
      reverseFrames<2>(chunk.frames, chunk.count);
      break;
    case 4:
      reverseFrames<4>(chunk.frames, chunk.count);
      break;
    default:
      return EFFERR_LAYOUT;
  }
  return EFFERR_OK;
}

}  // namespace

namespace kv::effects {

const EffectModule kEffect = {
    .name = "Reverse",
    .description = "Temporally reverse the data so it is backwards.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Reversing...",
    .reset = nullptr,
    .prepare = prepare,
    .begin = begin,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects
