#include "effects/delay/delay.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/channels.h"
#include "effects/common/delay_line.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"

namespace kv::effects::delay {

DELAYPARAMS params;

namespace {

LONG delayFrames = 1;

void reset() {
  params = Defaults(false);
  delayFrames = 1;
}

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  params = Defaults(format.wf.nChannels > 1);
  int16_t ok = 0;
  if (const LONG asked = AskResult(ASKDELAYINFO(hwndOwner, &params, &ok), ok); asked != EFFERR_OK) return asked;
  return Derive(format.wf.nSamplesPerSec, format.wf.nBlockAlign, lpcbBuffer);
}

// One run: the ring and its one position, read and then written for every frame.
struct Ring : RunState {
  BYTE* line = nullptr;
  LONG length = 1;
  LONG w = 0;
};

LONG begin(Run& run) {
  auto ring = std::make_unique<Ring>();
  const LONG result = BeginDelayLine(run, delayFrames, &ring->line);
  ring->length = delayFrames;
  run.state = std::move(ring);
  return result;
}

// One sample of the delay: the ring's sample d read and written again; the output's. `processed`
// false keeps the dry sample in the output (the ring's value is then never used).
template <int kBytes, bool kRead, bool kInput>
inline void delaySample(BYTE* __restrict work, BYTE* __restrict stored, size_t k, double mix, bool processed) {
  const int d = LoadAt<kBytes>(stored, k);
  int fb = Scale(d, kFeedback);
  int wet = Scale(d, mix);
  if constexpr (kBytes == 1) {
    fb = Requantize8(fb);
    wet = Requantize8(wet);
  }
  const int dry = kRead ? LoadAt<kBytes>(work, k) : 0;
  StoreAt<kBytes>(work, k, processed ? Saturate(dry + wet) : dry);
  StoreAt<kBytes>(stored, k, Saturate((kInput ? dry : 0) + fb));
}

// `frames` frames at the ring's position, which does not wrap within them: each frame reads the
// ring's frame and then writes it again.
template <int kBytes, int kChannels, bool kRead, bool kInput>
[[gnu::always_inline]] inline void delaySpan(Ring& ring, BYTE* __restrict work, LONG frames,
                                             const bool (&processed)[2]) {
  BYTE* __restrict stored = ring.line + static_cast<size_t>(ring.w) * kChannels * kBytes;
  const double mix = SampleGain(params.dMix);
  ForEachRingSample<kChannels>(frames, processed,
                               [&](size_t k, bool p) { delaySample<kBytes, kRead, kInput>(work, stored, k, mix, p); });
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  return ProcessDelayLayout(
      run.layout, params.fLeft, params.fRight, [&]<int kBytes, int kChannels>(const bool(&processed)[2]) {
        ForEachDelaySpan(
            chunk, run.lLength, kChannels * kBytes, [&](LONG left) { return std::min(left, ring.length - ring.w); },
            [&]<bool kRead, bool kInput>(BYTE* work, LONG span) {
              AtVectorIsa([&]() __attribute__((always_inline)) {
                delaySpan<kBytes, kChannels, kRead, kInput>(ring, work, span, processed);
              });
              ring.w = (ring.w + span) % ring.length;
            });
      });
}

}  // namespace

DELAYPARAMS Defaults(bool stereo) {
  DELAYPARAMS p{};
  p.dDelaySecs = 0.05;
  p.dMix = 0.04;
  p.fLeft = stereo ? 1 : 0;
  p.fRight = 0;
  return p;
}

LONG Derive(DWORD samplesPerSec, WORD blockAlign, LONG* lpcbBuffer) {
  params.dMix = -params.dMix;
  const LONG frames = DelayFrames(params.dDelaySecs, samplesPerSec);
  if (frames < 1) return EFFERR_LAYOUT;  // no rate: no frame of delay
  const LONG result = SizeDelayBuffer(uint64_t(frames) * blockAlign, lpcbBuffer);
  if (result == EFFERR_OK) delayFrames = frames;
  return result;
}

LONG CurrentDelay() { return delayFrames; }

const EffectModule kModule = {
    .name = "Digital Delay...",
    .description = "Add echo from one reflecting surface.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Adding digital delay...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = process,
    .end = nullptr,
    .idle = [](LONG) { return false; },
};

}  // namespace kv::effects::delay
