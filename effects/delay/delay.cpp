#include "effects/delay/delay.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/channels.h"
#include "effects/common/delay_line.h"
#include "effects/common/sample_map.h"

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
// ring's frame and then writes it again. With every channel processed one flat loop over the
// samples, which vectorises; else frame by frame.
template <int kBytes, int kChannels, bool kRead, bool kInput>
void delaySpan(Ring& ring, BYTE* __restrict work, LONG frames, const bool (&processed)[2]) {
  constexpr size_t kC = kChannels;
  BYTE* __restrict stored = ring.line + static_cast<size_t>(ring.w) * kC * kBytes;
  const double mix = SampleGain(params.dMix);
  if (kChannels == 1 || (processed[0] && processed[1])) {
    const size_t n = static_cast<size_t>(frames) * kC;
    for (size_t k = 0; k < n; ++k) delaySample<kBytes, kRead, kInput>(work, stored, k, mix, true);
    return;
  }
  for (size_t f = 0; f < static_cast<size_t>(frames); ++f)
    for (size_t c = 0; c < kC; ++c) delaySample<kBytes, kRead, kInput>(work, stored, f * kC + c, mix, processed[c]);
}

template <int kBytes, int kChannels>
void delayFramesOf(Ring& ring, const Chunk& chunk, LONG inputLength, unsigned channels) {
  const bool processed[2] = {kChannels == 1 || (channels & kLeftChannel) != 0, (channels & kRightChannel) != 0};
  for (LONG j = 0; j < chunk.count;) {
    LONG span = std::min(chunk.count - j, ring.length - ring.w);
    const LONG k = chunk.offset + j;
    const bool input = k < inputLength;
    if (input) span = std::min(span, inputLength - k);
    BYTE* work = chunk.frames + static_cast<size_t>(j) * kChannels * kBytes;
    if (chunk.read) {
      input ? delaySpan<kBytes, kChannels, true, true>(ring, work, span, processed)
            : delaySpan<kBytes, kChannels, true, false>(ring, work, span, processed);
    } else {
      input ? delaySpan<kBytes, kChannels, false, true>(ring, work, span, processed)
            : delaySpan<kBytes, kChannels, false, false>(ring, work, span, processed);
    }
    ring.w = (ring.w + span) % ring.length;
    j += span;
  }
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  const bool known = WithLayout(run.layout, [&]<int kBytes, int kChannels>() {
    delayFramesOf<kBytes, kChannels>(ring, chunk, run.lLength, channels);
  });
  return known ? EFFERR_OK : EFFERR_LAYOUT;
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
