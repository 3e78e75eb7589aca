#include "effects/delay/delay.h"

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

constexpr int quantize8(int v) { return Widen8(Narrow8(v)); }

template <int kBytes, int kChannels>
void delayFramesOf(Ring& ring, const Chunk& chunk, LONG inputLength, unsigned channels) {
  constexpr int kFrame = kBytes * kChannels;
  if constexpr (kChannels == 1) channels = kLeftChannel;
  const double mix = params.dMix;
  for (LONG j = 0; j < chunk.count; ++j) {
    BYTE* frame = chunk.frames + static_cast<size_t>(j) * kFrame;
    BYTE* stored = ring.line + static_cast<size_t>(ring.w) * kFrame;
    const bool input = chunk.offset + j < inputLength;
    for (int c = 0; c < kChannels; ++c) {
      BYTE* sample = frame + c * kBytes;
      if (!(channels & (1u << c))) {
        if (!chunk.read) detail::StoreSample<kBytes>(sample, 0);
        continue;
      }
      const int d = detail::LoadSample<kBytes>(stored + c * kBytes);
      int fb = Clip(d * kFeedback);
      int wet = Clip(d * mix);
      if constexpr (kBytes == 1) {
        fb = quantize8(fb);
        wet = quantize8(wet);
      }
      const int dry = chunk.read ? detail::LoadSample<kBytes>(sample) : 0;
      detail::StoreSample<kBytes>(sample, Saturate(dry + wet));
      detail::StoreSample<kBytes>(stored + c * kBytes, Saturate((input ? dry : 0) + fb));
    }
    ring.w = ring.w + 1 == ring.length ? 0 : ring.w + 1;
  }
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  switch (run.layout) {
    case LAYOUT_MONO8:
      delayFramesOf<1, 1>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_MONO16:
      delayFramesOf<2, 1>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_STEREO8:
      delayFramesOf<1, 2>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_STEREO16:
      delayFramesOf<2, 2>(ring, chunk, run.lLength, channels);
      break;
    default:
      return EFFERR_LAYOUT;
  }
  return EFFERR_OK;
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
