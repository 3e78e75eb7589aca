/*
 * Silences quiet samples. prepare asks for the threshold and channels and keeps them in params;
 * process turns the threshold into sample units once per chunk, then compares magnitudes with it.
 */
#include "effects/husher/husher.h"

#include <cstdlib>

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects::husher {

Params params;

namespace {

constexpr double kMinimum = 0.0;
constexpr double kMaximum = 1.0;
constexpr char kTitle[] = "Noise Gate";

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  reset();
  const LONG result = AskLevelForLayout(stream, hwndOwner, kTitle, &params.threshold, kMinimum, kMaximum, &params.fLeft,
                                        &params.fRight);
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

// trunc(32768 x threshold), within 0 .. 32768: at 1.0 only -32768 passes.
int thresholdInSamples() {
  const double t = 32768.0 * params.threshold;
  // The negated test also catches NaN, which a plain t <= 0 would let through to the integer cast.
  if (!(t > 0)) return 0;
  return t >= 32768.0 ? 32768 : static_cast<int>(t);
}

LONG process(Run& run, const Chunk& chunk) {
  const int threshold = thresholdInSamples();
  // The comparison is strict. A threshold of 0.25 gives 8192, so -8191 becomes 0 while -8192 is
  // kept; a threshold of 0 clears nothing.
  MapSamples(run.layout, chunk.frames, chunk.count, ChosenChannels(params.fLeft, params.fRight),
             [threshold](int s, LONG, int) { return std::abs(s) < threshold ? 0 : s; });
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Noise Gate...",
    .description = "Clear any samples with a magnitude below a threshold.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Applying noise gate...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::husher
