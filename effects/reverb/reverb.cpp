#include "effects/reverb/reverb.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/channels.h"
#include "effects/common/delay_line.h"
#include "effects/common/sample_map.h"
#include "platform/user/user.h"

namespace kv::effects::reverb {

REVERBPARAMS params;

namespace {

Taps taps{{0, 0, 0}, 1};

void reset() {
  params = Defaults(false);
  taps = Taps{{0, 0, 0}, 1};
}

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  params = Defaults(format.wf.nChannels > 1);
  int16_t ok = 0;
  const bool expert = GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0;
  const LONG result = expert ? ASKUREVERBINFO(hwndOwner, &params, &ok) : ASKREVERBINFO(hwndOwner, &params, &ok);
  if (const LONG asked = AskResult(result, ok); asked != EFFERR_OK) return asked;
  return Derive(format.wf.nSamplesPerSec, format.wf.nBlockAlign, lpcbBuffer);
}

// One run: the ring and its positions, in frames. The write position w, and for each tap the
// position t frames behind it; its two neighbours are one newer and one older.
struct Ring : RunState {
  BYTE* line = nullptr;
  LONG length = 1;
  LONG w = 0;
  LONG tap[3] = {0, 0, 0};
};

LONG begin(Run& run) {
  auto ring = std::make_unique<Ring>();
  const LONG result = BeginDelayLine(run, taps.lineFrames, &ring->line);
  ring->length = taps.lineFrames;
  for (int i = 0; i < 3; ++i) ring->tap[i] = (taps.lineFrames - taps.frames[i]) % taps.lineFrames;
  run.state = std::move(ring);
  return result;
}

// A widened value as 8 bits hold it: narrowed and widened again.
constexpr int quantize8(int v) { return Widen8(Narrow8(v)); }

template <int kBytes, int kChannels>
void reverbFrames(Ring& ring, const Chunk& chunk, LONG inputLength, unsigned channels) {
  constexpr int kFrame = kBytes * kChannels;
  if constexpr (kChannels == 1) channels = kLeftChannel;
  double inGain[3], outGain[3];
  for (int i = 0; i < 3; ++i) {
    inGain[i] = params.dInGain[i];
    outGain[i] = params.dOutGain[i];
  }
  const LONG n = ring.length;
  for (LONG j = 0; j < chunk.count; ++j) {
    BYTE* frame = chunk.frames + static_cast<size_t>(j) * kFrame;
    const bool input = chunk.offset + j < inputLength;
    BYTE* pushed = ring.line + static_cast<size_t>(ring.w) * kFrame;
    for (int c = 0; c < kChannels; ++c) {
      if (!(channels & (1u << c))) continue;
      int64_t wet = 0, feedback = 0;
      for (int i = 0; i < 3; ++i) {
        const LONG b = ring.tap[i];
        const LONG a = b + 1 == n ? 0 : b + 1;  // one newer
        const LONG o = b == 0 ? n - 1 : b - 1;  // one older
        auto at = [&](LONG pos) {
          return detail::LoadSample<kBytes>(ring.line + static_cast<size_t>(pos) * kFrame + c * kBytes);
        };
        int s = (at(a) + 2 * at(b) + at(o)) / 4;
        int fb = 0, out = 0;
        if constexpr (kBytes == 1) {
          s = quantize8(s);
          fb = quantize8(Clip(s * inGain[i]));
          out = quantize8(Clip(s * outGain[i]));
        } else {
          fb = Clip(s * inGain[i]);
          out = Clip(s * outGain[i]);
        }
        wet += out;
        feedback += fb;
      }
      BYTE* sample = frame + c * kBytes;
      const int dry = chunk.read ? detail::LoadSample<kBytes>(sample) : 0;
      detail::StoreSample<kBytes>(sample, Saturate(dry + wet));
      detail::StoreSample<kBytes>(pushed + c * kBytes, Saturate((input ? dry : 0) + feedback));
    }
    if (!chunk.read) {
      // Past the source's end: the dry input is silence, also in the channels not processed.
      for (int c = 0; c < kChannels; ++c)
        if (!(channels & (1u << c))) detail::StoreSample<kBytes>(frame + c * kBytes, 0);
    }
    ring.w = ring.w + 1 == n ? 0 : ring.w + 1;
    for (LONG& t : ring.tap) t = t + 1 == n ? 0 : t + 1;
  }
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  switch (run.layout) {
    case LAYOUT_MONO8:
      reverbFrames<1, 1>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_MONO16:
      reverbFrames<2, 1>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_STEREO8:
      reverbFrames<1, 2>(ring, chunk, run.lLength, channels);
      break;
    case LAYOUT_STEREO16:
      reverbFrames<2, 2>(ring, chunk, run.lLength, channels);
      break;
    default:
      return EFFERR_LAYOUT;
  }
  return EFFERR_OK;
}

}  // namespace

REVERBPARAMS Defaults(bool stereo) {
  REVERBPARAMS p{};
  const double secs[3] = {0.05, 0.04, 0.03};
  const double gains[3] = {0.3, 0.2, 0.1};
  for (int i = 0; i < 3; ++i) {
    p.dTapSecs[i] = secs[i];
    p.dInGain[i] = gains[i];
    p.dOutGain[i] = gains[i];
  }
  p.fLeft = stereo ? 1 : 0;
  p.fRight = 0;
  return p;
}

LONG Derive(DWORD samplesPerSec, WORD blockAlign, LONG* lpcbBuffer) {
  for (int i = 0; i < 3; ++i) {
    params.dInGain[i] = -params.dInGain[i];
    params.dOutGain[i] = -params.dOutGain[i];
  }
  // A negative tap (the expert dialog takes the times as typed) is no delay.
  Taps found{};
  LONG longest = 0;
  for (int i = 0; i < 3; ++i) {
    found.frames[i] = DelayFrames(params.dTapSecs[i], samplesPerSec);
    longest = std::max(longest, found.frames[i]);
  }
  if (longest == INT32_MAX) return EFFERR_NOMEMORY;
  found.lineFrames = longest + 1;
  const LONG result = SizeDelayBuffer(uint64_t(found.lineFrames) * blockAlign, lpcbBuffer);
  if (result == EFFERR_OK) taps = found;
  return result;
}

Taps CurrentTaps() { return taps; }

const EffectModule kModule = {
    .name = "Reverb...",
    .description = "Add echo from three reflecting surfaces.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Adding reverb...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = process,
    .end = nullptr,
    .idle = [](LONG) { return false; },
};

}  // namespace kv::effects::reverb
