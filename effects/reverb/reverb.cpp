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
  LONG block = 1;  // the fewest frames back any tap reads: so many frames can be done at once
};

// How many frames back tap i's neighbour o (-1 newer, +1 older) reads, 1 .. N.
LONG lag(LONG t, int o, LONG n) {
  const LONG back = ((t + o) % n + n) % n;
  return back == 0 ? n : back;
}

LONG begin(Run& run) {
  auto ring = std::make_unique<Ring>();
  const LONG result = BeginDelayLine(run, taps.lineFrames, &ring->line);
  const LONG n = taps.lineFrames;
  ring->length = n;
  ring->block = n;
  for (int i = 0; i < 3; ++i) {
    ring->tap[i] = (n - taps.frames[i]) % n;
    for (int o = -1; o <= 1; ++o) ring->block = std::min(ring->block, lag(taps.frames[i], o, n));
  }
  run.state = std::move(ring);
  return result;
}

constexpr LONG kSpan = 256;  // frames done at once

// One sample of the reverb from its three smoothed taps: the output's and the ring's new one.
// `processed` false keeps the dry sample in the output (the ring's value is then never used).
template <int kBytes, bool kRead, bool kInput>
inline void reverbSample(BYTE* __restrict work, BYTE* __restrict pushed, size_t k, const int (&s)[3],
                         const double (&inGain)[3], const double (&outGain)[3], bool processed) {
  int wet = 0, feedback = 0;
  for (int i = 0; i < 3; ++i) {
    int fb = Scale(s[i], inGain[i]);
    int out = Scale(s[i], outGain[i]);
    if constexpr (kBytes == 1) {
      fb = Requantize8(fb);
      out = Requantize8(out);
    }
    feedback += fb;
    wet += out;
  }
  const int dry = kRead ? LoadAt<kBytes>(work, k) : 0;
  StoreAt<kBytes>(work, k, processed ? Saturate(dry + wet) : dry);
  StoreAt<kBytes>(pushed, k, Saturate((kInput ? dry : 0) + feedback));
}

// `frames` frames (at most kSpan, none of them read by a tap of another) at the ring's positions,
// none of which wraps within the span. First the smoothed taps are read, then the output and the
// ring's new frames are written: with every channel processed in one flat loop over the samples,
// which vectorises, else frame by frame.
template <int kBytes, int kChannels, bool kRead, bool kInput>
void reverbSpan(Ring& ring, BYTE* __restrict work, LONG frames, const bool (&processed)[2]) {
  constexpr size_t kC = kChannels;
  const size_t n = static_cast<size_t>(frames) * kC;
  const BYTE* line = ring.line;
  int smoothed[3][kSpan * kC];
  for (int i = 0; i < 3; ++i) {
    const LONG b = ring.tap[i];
    const size_t newer = static_cast<size_t>(b + 1 == ring.length ? 0 : b + 1) * kC;
    const size_t older = static_cast<size_t>(b == 0 ? ring.length - 1 : b - 1) * kC;
    const size_t at = static_cast<size_t>(b) * kC;
    int* s = smoothed[i];
    for (size_t k = 0; k < n; ++k) {
      const int v =
          (LoadAt<kBytes>(line, newer + k) + 2 * LoadAt<kBytes>(line, at + k) + LoadAt<kBytes>(line, older + k)) / 4;
      s[k] = kBytes == 1 ? Requantize8(v) : v;
    }
  }
  double inGain[3], outGain[3];
  for (int i = 0; i < 3; ++i) {
    inGain[i] = SampleGain(params.dInGain[i]);
    outGain[i] = SampleGain(params.dOutGain[i]);
  }
  BYTE* __restrict pushed = ring.line + static_cast<size_t>(ring.w) * kC * kBytes;
  ForEachRingSample<kChannels>(frames, processed, [&](size_t k, bool p) {
    const int s[3] = {smoothed[0][k], smoothed[1][k], smoothed[2][k]};
    reverbSample<kBytes, kRead, kInput>(work, pushed, k, s, inGain, outGain, p);
  });
}

// The frames a span may take: up to where any position of the ring wraps, and no more than a tap
// reads back.
LONG spanLimit(const Ring& ring, LONG left) {
  const LONG n = ring.length;
  LONG span = std::min({left, kSpan, ring.block, n - ring.w});
  for (LONG t : ring.tap) {
    const LONG newer = t + 1 == n ? 0 : t + 1;
    const LONG older = t == 0 ? n - 1 : t - 1;
    span = std::min({span, n - t, n - newer, n - older});
  }
  return span;
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  return ProcessDelayLayout(
      run.layout, params.fLeft, params.fRight, [&]<int kBytes, int kChannels>(const bool(&processed)[2]) {
        ForEachDelaySpan(
            chunk, run.lLength, kChannels * kBytes, [&](LONG left) { return spanLimit(ring, left); },
            [&]<bool kRead, bool kInput>(BYTE* work, LONG span) {
              reverbSpan<kBytes, kChannels, kRead, kInput>(ring, work, span, processed);
              ring.w = (ring.w + span) % ring.length;
              for (LONG& t : ring.tap) t = (t + span) % ring.length;
            });
      });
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
