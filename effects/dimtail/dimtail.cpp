#include "effects/dimtail/dimtail.h"

namespace kv::effects::dimtail {

FadeParams params;

namespace {

void reset() { params = FadeParams{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  return PrepareFade(params, FadeTexts{"Fade Out", "Final Gain Factor"}, stream, lpcbBuffer, hwndOwner);
}

LONG process(Run& run, const Chunk& chunk) {
  ProcessFade(params, FadeDirection::kOut, run, chunk);
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Fade Out...",
    .description = "Decrease the gain of the signal over a period of time.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Fading out...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::dimtail
