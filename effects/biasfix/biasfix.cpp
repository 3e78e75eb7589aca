/*
 * Shifts the chosen samples by one constant amount. prepare fills the module-wide params from a
 * dialog and process reads them again for each chunk, so they must hold their values until the run
 * ends. There is no begin or end step, as nothing is carried from one chunk to the next.
 */
#include "effects/biasfix/biasfix.h"

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"

namespace kv::effects::biasfix {

Params params;

namespace {

constexpr double kMinimum = -1.0;
constexpr double kMaximum = 1.0;
constexpr char kTitle[] = "DC Offset";

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  // Each dialog starts from offset 0 with both channels set, not from the previous run's choice.
  reset();
  const LONG result =
      AskLevelForLayout(stream, hwndOwner, kTitle, &params.offset, kMinimum, kMaximum, &params.fLeft, &params.fRight);
  // After a cancelled or failed dialog the caller's buffer size stays as it was.
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG process(Run& run, const Chunk& chunk) {
  // The fraction becomes whole sample units once per chunk, so the loop below only adds integers.
  const int offset = Clip(kSampleMax * params.offset);
  const unsigned channels = ChosenChannels(params.fLeft, params.fRight);
  WithLayout(run.layout, [&]<int kBytes, int kChannels>() {
    AtVectorIsa([&]() __attribute__((always_inline)) {
      // Two values within range can add up to one outside it, hence Saturate on each sum.
      auto add = [offset](int s, LONG, int) __attribute__((always_inline)) { return Saturate(s + offset); };
      detail::MapFrames<kBytes, kChannels>(chunk.frames, chunk.count, channels, add);
    });
  });
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "DC Offset...",
    .description = "Add a constant DC offset to the signal.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Applying DC offset...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::biasfix
