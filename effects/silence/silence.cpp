#include "effects/silence/silence.h"

#include <cstdint>

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects::silence {

Params params;

namespace {

// The most bytes of silence the temporary WAV file can hold (a RIFF size is 32-bit).
constexpr int64_t kMostBytes = 0xFFFFFFFFll - 4096;

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  reset();
  int16_t ok = 0;
  const LONG result = AskResult(ASKDURATION(hwndOwner, "Insert Silence", &params.milliseconds, &ok), ok);
  CapBuffer(lpcbBuffer, 16384);
  return result;
}

bool idle(LONG) { return params.milliseconds <= 0; }

// The output is generated: frames of silence, pasted in front of lStart without cutting.
LONG begin(Run& run) {
  const int64_t frames = FramesOf(params.milliseconds, run.source->wfx.nSamplesPerSec);
  if (frames > INT32_MAX || frames * run.source->cbFrame > kMostBytes) return EFFERR_WRITE;
  run.outputLength = static_cast<LONG>(frames);
  run.readLength = 0;
  run.pasteLength = 0;
  run.readSource = false;
  if (run.framesPerChunk > 0) FillSilence(run.layout, run.buffer, run.framesPerChunk, run.source->cbFrame);
  return EFFERR_OK;
}

}  // namespace

int64_t FramesOf(LONG milliseconds, DWORD samplesPerSec) {
  return milliseconds > 0 ? int64_t{milliseconds} * samplesPerSec / 1000 : 0;
}

const EffectModule kModule = {
    .name = "Insert Silence...",
    .description = "Inserts silence into audio stream.",
    .needsSelection = 0,
    .needsNoSelection = 1,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Inserting silence...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = nullptr,
    .end = nullptr,
    .idle = idle,
};

}  // namespace kv::effects::silence
