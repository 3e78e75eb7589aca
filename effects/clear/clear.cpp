/*
 * Silences the chosen channels in one of two ways, decided by everyChannel from the run's layout
 * and params. When no channel is to survive, begin fills the buffer once and turns source reading
 * off; otherwise the source is read and process zeroes only the chosen samples. begin and process
 * must reach the same decision, so params may not change during a run.
 */
#include "effects/clear/clear.h"

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects::clear {

Params params;

namespace {

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  return PrepareChannelChoice(stream, hwndOwner, "Clear", reset, params, lpcbBuffer, 16384);
}

// Flags 1 and 0 on a stereo stream give false, while a mono stream gives true whatever its flags.
bool everyChannel(const Run& run) { return !IsStereo(run.layout) || (params.fLeft && params.fRight); }

// Every channel: one chunk of silence, written again and again without reading the source.
LONG begin(Run& run) {
  if (!everyChannel(run)) return EFFERR_OK;
  run.readSource = false;
  if (run.framesPerChunk > 0) FillSilence(run.layout, run.buffer, run.framesPerChunk, run.source->cbFrame);
  return EFFERR_OK;
}

LONG process(Run& run, const Chunk& chunk) {
  // The buffer still holds the silence from begin, so there is nothing to change.
  if (everyChannel(run)) return EFFERR_OK;
  MapSamples(run.layout, chunk.frames, chunk.count, ChosenChannels(params.fLeft, params.fRight),
             [](int, LONG, int) { return 0; });
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Clear",
    .description = "Clear a selection of audio.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Clearing...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::clear
