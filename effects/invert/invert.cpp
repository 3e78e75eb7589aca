/*
 * Flips the sign of samples. prepare hands the dialog, the defaults and the buffer limit to the
 * shared channel-choice helper, which works on params, and process reads the chosen channels from
 * there.
 */
#include "effects/invert/invert.h"

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects::invert {

Params params;

namespace {

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  return PrepareChannelChoice(stream, hwndOwner, "Invert", reset, params, lpcbBuffer, 32768);
}

LONG process(Run& run, const Chunk& chunk) {
  // Negation is done in int, where 32768 fits; Saturate then brings it back into the sample range.
  MapSamples(run.layout, chunk.frames, chunk.count, ChosenChannels(params.fLeft, params.fRight),
             [](int s, LONG, int) { return Saturate(-s); });
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Invert",
    .description = "Make negative peaks positive and vice-versa.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Inverting...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::invert
