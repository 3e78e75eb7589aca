#include "effects/reprise/reprise.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/clipboard_loop.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"

namespace kv::effects::reprise {

Params params;

namespace {

constexpr char kTitle[] = "Mix Loop Decay";

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  reset();
  const LONG result =
      AskLevelForLayout(stream, hwndOwner, kTitle, &params.decay, 0.0, 1.0, &params.fLeft, &params.fRight);
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

LONG begin(Run& run) { return BeginClipboard(run, std::make_unique<ClipboardAudio>()); }

// The clipboard audio, a portion of at most half a buffer at a time, over and over; the gain falls
// by the decay with every portion taken.
class Portions {
 public:
  Portions(const ClipboardAudio& clip, BYTE* buffer, LONG half, int cbFrame)
      : clip_(clip), buffer_(buffer), half_(half), cbFrame_(cbFrame) {}

  // The frames of the clip that follow, as many as `wanted` or what is left of the portion (at
  // least one), fetching a portion when the last one is used up; 0 when a read falls short.
  LONG Take(LONG wanted, const BYTE** frames) {
    if (--countdown_ == 0) {
      LPPCMSTREAM record = clip_.Record();
      if (record->lPos >= clip_.Length()) _STREAMSEEK(record, 0, STREAMSEEK_SET);
      const LONG k = std::min(half_, clip_.Length() - record->lPos);
      if (k < 1 || _STREAMREAD(record, buffer_, k) != k) return 0;
      countdown_ = k;
      cursor_ = buffer_;
      gain_ *= params.decay;
    }
    // The countdown was decreased for the first frame taken; the others follow it.
    const LONG n = std::min(wanted, countdown_);
    countdown_ -= n - 1;
    *frames = cursor_;
    cursor_ += static_cast<size_t>(n) * cbFrame_;
    return n;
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

// The chunk's frames with the clip's mixed in, a run of frames of one portion (one gain) at a time.
template <int kBytes, int kChannels>
[[gnu::always_inline]] inline bool mixFrames(BYTE* frames, LONG count, unsigned channels, Portions& portions) {
  constexpr size_t kC = kChannels;
  const bool mixed[2] = {kChannels == 1 || (channels & kLeftChannel) != 0, (channels & kRightChannel) != 0};
  for (LONG i = 0; i < count;) {
    const BYTE* clip = nullptr;
    const LONG n = portions.Take(count - i, &clip);
    if (n < 1) return false;
    const double gain = SampleGain(portions.Gain());
    BYTE* __restrict run = frames + static_cast<size_t>(i) * kC * kBytes;
    auto add = [&](size_t k) {
      int v = Scale(detail::LoadSample<kBytes>(clip + k * kBytes), gain);
      if constexpr (kBytes == 1) v = Requantize8(v);
      StoreAt<kBytes>(run, k, Saturate(LoadAt<kBytes>(run, k) + v));
    };
    if (mixed[0] && (kChannels == 1 || mixed[1])) {
      for (size_t k = 0; k < static_cast<size_t>(n) * kC; ++k) add(k);
    } else if (mixed[0] || mixed[1]) {  // one channel of a stereo stream
      for (size_t k = mixed[0] ? 0 : 1; k < static_cast<size_t>(n) * kC; k += kC) add(k);
    }
    i += n;
  }
  return true;
}

// A layout not one of the four is written as read.
bool mix(int layout, BYTE* frames, LONG count, unsigned channels, Portions& portions) {
  bool complete = true;
  WithLayout(layout, [&]<int kBytes, int kChannels>() {
    AtVectorIsa([&]() __attribute__((always_inline)) {
      complete = mixFrames<kBytes, kChannels>(frames, count, channels, portions);
    });
  });
  return complete;
}

// The portions are read into the second half by the mixing itself.
LONG loop(Run& run, Progress& progress) {
  Portions portions(run.State<ClipboardAudio>(), run.buffer + run.cbBuffer / 2, run.framesPerChunk / 2,
                    run.source->cbFrame);
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  LONG remaining = run.lLength;
  return MixInHalves(
      run, progress, nullptr, run.lLength, remaining, run.lLength,
      [&](BYTE* first, const BYTE*, LONG n, LONG) { return mix(run.layout, first, n, channels, portions); });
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
