#include "effects/reverb/reverb.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/channels.h"
#include "effects/common/delay_line.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"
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
  LONG block = 1;                // the fewest frames back any tap reads: so many frames can be done at once
  double inGain[3] = {0, 0, 0};  // the gains as the products use them
  double outGain[3] = {0, 0, 0};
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
    ring->inGain[i] = SampleGain(params.dInGain[i]);
    ring->outGain[i] = SampleGain(params.dOutGain[i]);
  }
  run.state = std::move(ring);
  return result;
}

constexpr LONG kSpan = 256;  // frames done at once

// The samples of one channel of a span (kStride the frame's samples), or of every channel
// (kStride 1): each tap smoothed into a row of its own, then the output and the ring's new samples
// from the three rows. Both loops run over plain rows of ints and vectorise. `line` and `pushed`
// start at the channel's sample; taps[i] holds the sample offsets of tap i's newer, own and older
// frames.
template <int kBytes, size_t kStride, bool kRead, bool kInput>
[[gnu::always_inline]] inline void reverbLane(const BYTE* line, const size_t (&taps)[3][3], BYTE* work, BYTE* pushed,
                                              size_t n, const double (&inGain)[3], const double (&outGain)[3]) {
  int smoothed[3][kSpan * 2];
  for (int i = 0; i < 3; ++i) {
    const BYTE* newer = line + taps[i][0] * kBytes;
    const BYTE* at = line + taps[i][1] * kBytes;
    const BYTE* older = line + taps[i][2] * kBytes;
    int* s = smoothed[i];
    for (size_t k = 0; k < n; ++k) {
      const size_t o = k * kStride;
      const int v = (LoadAt<kBytes>(newer, o) + 2 * LoadAt<kBytes>(at, o) + LoadAt<kBytes>(older, o)) / 4;
      s[k] = kBytes == 1 ? Requantize8(v) : v;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    int wet = 0, feedback = 0;
    for (int i = 0; i < 3; ++i) {
      int fb = Scale(smoothed[i][k], inGain[i]);
      int out = Scale(smoothed[i][k], outGain[i]);
      if constexpr (kBytes == 1) {
        fb = Requantize8(fb);
        out = Requantize8(out);
      }
      feedback += fb;
      wet += out;
    }
    const size_t o = k * kStride;
    const int dry = kRead ? LoadAt<kBytes>(work, o) : 0;
    StoreAt<kBytes>(work, o, Saturate(dry + wet));
    StoreAt<kBytes>(pushed, o, Saturate((kInput ? dry : 0) + feedback));
  }
}

// `frames` frames (at most kSpan, none of them read by a tap of another) at the ring's positions,
// none of which wraps within the span, for the processed channels kProcessed (a mask; every
// channel of a mono frame). A channel not processed keeps its dry samples (silence where nothing
// was read), and its samples of the ring, never read for another channel, are left as they are.
template <int kBytes, int kChannels, unsigned kProcessed, bool kRead, bool kInput>
[[gnu::always_inline]] inline void reverbSpan(const Ring& ring, BYTE* work, LONG frames) {
  constexpr size_t kC = kChannels;
  size_t taps[3][3];
  for (int i = 0; i < 3; ++i) {
    const LONG b = ring.tap[i];
    taps[i][0] = static_cast<size_t>(b + 1 == ring.length ? 0 : b + 1) * kC;
    taps[i][1] = static_cast<size_t>(b) * kC;
    taps[i][2] = static_cast<size_t>(b == 0 ? ring.length - 1 : b - 1) * kC;
  }
  BYTE* pushed = ring.line + static_cast<size_t>(ring.w) * kC * kBytes;
  const size_t n = static_cast<size_t>(frames);
  if constexpr (kChannels == 1 || kProcessed == kBothChannels) {
    reverbLane<kBytes, 1, kRead, kInput>(ring.line, taps, work, pushed, n * kC, ring.inGain, ring.outGain);
  } else {
    constexpr size_t c = kProcessed == kRightChannel ? 1 : 0;
    if constexpr (kProcessed != 0) {
      size_t lane[3][3];
      for (int i = 0; i < 3; ++i)
        for (int o = 0; o < 3; ++o) lane[i][o] = taps[i][o] + c;
      reverbLane<kBytes, kC, kRead, kInput>(ring.line, lane, work + c * kBytes, pushed + c * kBytes, n, ring.inGain,
                                            ring.outGain);
    }
    if constexpr (!kRead) {  // the dry samples of the channels not processed are silence
      for (size_t k = kProcessed == 0 ? 0 : 1 - c; k < n * kC; k += kProcessed == 0 ? 1 : kC)
        StoreAt<kBytes>(work, k, 0);
    }
  }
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

// A span at each vector level.
template <int kBytes, int kChannels, unsigned kProcessed, bool kRead, bool kInput>
struct SpanAt {
  static void Base(const Ring& ring, BYTE* work, LONG frames) {
    reverbSpan<kBytes, kChannels, kProcessed, kRead, kInput>(ring, work, frames);
  }
  KV_VECTOR_AVX2 static void Avx2(const Ring& ring, BYTE* work, LONG frames) {
    reverbSpan<kBytes, kChannels, kProcessed, kRead, kInput>(ring, work, frames);
  }
  KV_VECTOR_AVX512 static void Avx512(const Ring& ring, BYTE* work, LONG frames) {
    reverbSpan<kBytes, kChannels, kProcessed, kRead, kInput>(ring, work, frames);
  }
};

// The chunk, span by span, for a layout and the processed channels known at compile time.
template <int kBytes, int kChannels, unsigned kProcessed>
void reverbChunk(Ring& ring, const Chunk& chunk, LONG inputLength) {
  const VectorIsa isa = ActiveVectorIsa();
  ForEachDelaySpan(
      chunk, inputLength, kChannels * kBytes, [&](LONG left) { return spanLimit(ring, left); },
      [&]<bool kRead, bool kInput>(BYTE* work, LONG span) {
        using At = SpanAt<kBytes, kChannels, kProcessed, kRead, kInput>;
        switch (isa) {
          case VectorIsa::kAvx512:
            At::Avx512(ring, work, span);
            break;
          case VectorIsa::kAvx2:
            At::Avx2(ring, work, span);
            break;
          default:
            At::Base(ring, work, span);
            break;
        }
        ring.w += span;
        if (ring.w >= ring.length) ring.w -= ring.length;
        for (LONG& t : ring.tap) {
          t += span;
          if (t >= ring.length) t -= ring.length;
        }
      });
}

LONG process(Run& run, const Chunk& chunk) {
  Ring& ring = run.State<Ring>();
  return ProcessDelayLayout(run.layout, params.fLeft, params.fRight,
                            [&]<int kBytes, int kChannels>(const bool(&processed)[2]) {
                              if constexpr (kChannels == 1) {
                                reverbChunk<kBytes, 1, kLeftChannel>(ring, chunk, run.lLength);
                              } else {
                                switch ((processed[0] ? kLeftChannel : 0u) | (processed[1] ? kRightChannel : 0u)) {
                                  case kBothChannels:
                                    return reverbChunk<kBytes, 2, kBothChannels>(ring, chunk, run.lLength);
                                  case kLeftChannel:
                                    return reverbChunk<kBytes, 2, kLeftChannel>(ring, chunk, run.lLength);
                                  case kRightChannel:
                                    return reverbChunk<kBytes, 2, kRightChannel>(ring, chunk, run.lLength);
                                  default:
                                    return reverbChunk<kBytes, 2, 0>(ring, chunk, run.lLength);
                                }
                              }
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
