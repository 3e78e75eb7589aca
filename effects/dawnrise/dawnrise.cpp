#include "effects/dawnrise/dawnrise.h"

namespace kv::effects::dawnrise {

FadeParams params;

namespace {

void reset() { params = FadeParams{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  return PrepareFade(params, FadeTexts{"Fade In", "Initial Gain Factor"}, stream, lpcbBuffer, hwndOwner);
}

LONG process(Run& run, const Chunk& chunk) {
  ProcessFade(params, FadeDirection::kIn, run, chunk);
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Fade In...",
    .description = "Increase the gain of the signal over a period of time.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Fading in...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::dawnrise
