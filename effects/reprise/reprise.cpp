#include "effects/reprise/reprise.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/clipboard_audio.h"
#include "effects/common/progress.h"
#include "effects/common/sample_map.h"

namespace kv::effects::reprise {

Params params;

namespace {

constexpr char kTitle[] = "Mix Loop Decay";

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  reset();
  int16_t ok = 0;
  LONG result;
  switch (format.wf.nChannels) {
    case 1:
      result = AskResult(ASKMONOLEVEL(hwndOwner, kTitle, &params.decay, 0.0, 1.0, &ok), ok);
      break;
    case 2:
      result = AskResult(
          ASKMONOLEVELCHANNELS(hwndOwner, kTitle, &params.decay, 0.0, 1.0, &params.fLeft, &params.fRight, &ok), ok);
      break;
    default:
      return EFFERR_LAYOUT;
  }
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG begin(Run& run) {
  auto clip = std::make_unique<ClipboardAudio>();
  const LONG result = clip->Open(run);
  run.state = std::move(clip);
  if (result != EFFERR_OK) return result;
  return run.framesPerChunk / 2 < 1 ? EFFERR_NOMEMORY : EFFERR_OK;
}

// The clipboard audio, a portion of at most half a buffer at a time, over and over; the gain falls
// by the decay with every portion taken.
class Portions {
 public:
  Portions(const ClipboardAudio& clip, BYTE* buffer, LONG half, int cbFrame)
      : clip_(clip), buffer_(buffer), half_(half), cbFrame_(cbFrame) {}

  // The next frame of the clip, fetching a portion when the last one is used up; null when a
  // read falls short.
  const BYTE* Next() {
    if (--countdown_ == 0) {
      LPPCMSTREAM record = clip_.Record();
      if (record->lPos >= clip_.Length()) _STREAMSEEK(record, 0, STREAMSEEK_SET);
      const LONG k = std::min(half_, clip_.Length() - record->lPos);
      if (k < 1 || _STREAMREAD(record, buffer_, k) != k) return nullptr;
      countdown_ = k;
      cursor_ = buffer_;
      gain_ *= params.decay;
    }
    const BYTE* frame = cursor_;
    cursor_ += cbFrame_;
    return frame;
  }
  double Gain() const { return gain_; }

 private:
  const ClipboardAudio& clip_;
  BYTE* buffer_;
  LONG half_;
  int cbFrame_;
  LONG countdown_ = 1;
  const BYTE* cursor_ = nullptr;
  double gain_ = 1.0;
};

template <int kBytes, int kChannels>
bool mixFrames(BYTE* frames, LONG count, unsigned channels, Portions& portions) {
  constexpr int kFrame = kBytes * kChannels;
  if constexpr (kChannels == 1) channels = kLeftChannel;
  for (LONG i = 0; i < count; ++i) {
    const BYTE* clip = portions.Next();
    if (!clip) return false;
    BYTE* frame = frames + static_cast<size_t>(i) * kFrame;
    for (int c = 0; c < kChannels; ++c) {
      if (!(channels & (1u << c))) continue;
      int v = Scale(detail::LoadSample<kBytes>(clip + c * kBytes), SampleGain(portions.Gain()));
      if constexpr (kBytes == 1) v = Requantize8(v);
      detail::StoreSample<kBytes>(frame + c * kBytes, Saturate(detail::LoadSample<kBytes>(frame + c * kBytes) + v));
    }
  }
  return true;
}

// A layout not one of the four is written as read.
bool mix(int layout, BYTE* frames, LONG count, unsigned channels, Portions& portions) {
  bool complete = true;
  WithLayout(layout, [&]<int kBytes, int kChannels>() {
    complete = mixFrames<kBytes, kChannels>(frames, count, channels, portions);
  });
  return complete;
}

LONG loop(Run& run, Progress& progress) {
  const LONG half = run.framesPerChunk / 2;
  Portions portions(run.State<ClipboardAudio>(), run.buffer + run.cbBuffer / 2, half, run.source->cbFrame);
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  _STREAMSEEK(run.source, run.lStart, STREAMSEEK_SET);
  for (LONG remaining = run.lLength; remaining > 0;) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const LONG n = std::min(half, remaining);
    if (_STREAMREAD(run.source, run.buffer, n) != n) return EFFERR_READ;
    if (!mix(run.layout, run.buffer, n, channels, portions)) return EFFERR_READ;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    remaining -= n;
    progress.Step(remaining, run.lLength);
  }
  return EFFERR_OK;
}

}  // namespace

const EffectModule kModule = {
    .name = "Mix Loop...",
    .description = "Repeatedly mix clipboard data with current file.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 1,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Mixing while looping...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = nullptr,
    .end = nullptr,
    .idle = [](LONG) { return false; },
    .loop = loop,
};

}  // namespace kv::effects::reprise
