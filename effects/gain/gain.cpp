/*
 * Multiplies samples by gains chosen in a dialog. prepare reads the stream's format to choose
 * between a one-gain and a two-gain dialog and leaves the answers in params; process reads them
 * back for its chunk, so prepare must run first for the user's values to apply.
 */
#include "effects/gain/gain.h"

#include "effects/common/ask.h"
#include "effects/common/channels.h"
#include "effects/common/sample_map.h"

namespace kv::effects::gain {

Params params;

namespace {

constexpr double kMinimum = 0.0;
constexpr double kMaximum = 5.0;

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  reset();
  int16_t ok = 0;
  LONG result;
  switch (format.wf.nChannels) {
    case 1:
      result = AskResult(ASKMONOLEVEL(hwndOwner, "Gain", &params.left, kMinimum, kMaximum, &ok), ok);
      break;
    case 2:
      result = AskResult(ASKSTEREOLEVEL(hwndOwner, "Gain", &params.left, &params.right, kMinimum, kMaximum, &ok), ok);
      // Gains of 1.0 and 0.5 flag the right channel alone. The mono case leaves both flags at 0,
      // as reset set them.
      params.fLeft = params.left != 1.0;
      params.fRight = params.right != 1.0;
      break;
    default:
      return EFFERR_LAYOUT;
  }
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG process(Run& run, const Chunk& chunk) {
  // Both gains are converted once per chunk, and the mapping picks one by channel index.
  const double gains[2] = {SampleGain(params.left), SampleGain(params.right)};
  MapSamples(run.layout, chunk.frames, chunk.count, ChosenChannels(params.fLeft, params.fRight),
             [&gains](int s, LONG, int channel) { return Scale(s, gains[channel]); });
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Gain...",
    .description = "Change the gain of a selection of audio.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Applying gain...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
};

}  // namespace kv::effects::gain
