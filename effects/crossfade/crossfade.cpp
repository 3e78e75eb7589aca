/*
 * Blends the clipboard audio into the clip with gains that change from pair to pair, then appends
 * what is left of the clipboard. prepare stores the chosen fade type in params, begin opens the
 * clipboard and sets the run's lengths, and loop uses both to drive the mixing. Fade type, sample
 * size and channel count become template arguments on the way down through crossfadeLayout to
 * crossfadeFrames, so the innermost loops carry no such choices. prepare has to come first, since
 * loop takes the type from params.
 */
#include "effects/crossfade/crossfade.h"

#include <algorithm>
#include <cmath>

#include "effects/common/ask.h"
#include "effects/common/clipboard_loop.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"

namespace kv::effects::crossfade {

Params params;

namespace {

void reset() { params = Params{}; }

LONG prepare(PAVISTREAM, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  // Restores the linear default before the dialog, so the type from an earlier use does not carry
  // over.
  reset();
  int16_t ok = 0;
  const LONG result = AskResult(ASKCROSSFADE(hwndOwner, "Crossfade", 0.0, 1.0, &params.type, &ok), ok);
  if (result != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

struct Crossfade : ClipboardAudio {
  LONG overlap = 0;  // M
};

LONG begin(Run& run) {
  const LONG result = BeginClipboard(run, std::make_unique<Crossfade>());
  if (result != EFFERR_OK) return result;
  Crossfade& s = run.State<Crossfade>();
  // The overlap, the output and the replaced stretch have separate lengths. With a 1000-frame
  // stream, lStart 600, a selection of 100 and a clipboard of 250, the overlap is 100, the output
  // 250 and the paste length 400.
  s.overlap = std::min(s.Length(), run.lLength);
  run.outputLength = s.Length();
  run.readLength = s.overlap;
  run.pasteLength = static_cast<LONG>(run.source->info.dwLength) - run.lStart;
  return EFFERR_OK;
}

// The two gains at pair k of an overlap of m, by the fade type: the clip's weight a falls from 1
// to 1/m, the clipboard's b = 1 - a rises.
template <int kType>
void gainsAt(LONG k, LONG m, double& clip, double& other) {
  // The cast makes this a floating division; in integers the result would be 0 for k between 0 and
  // m. With m = 4 and k = 1, a is 0.75: linear gives 0.75 and 0.25, concave 0.5625 and 0.0625.
  const double a = static_cast<double>(m - k) / m;
  const double b = 1 - a;
  if constexpr (kType == FADE_LINEAR) {
    clip = a;
    other = b;
  } else if constexpr (kType == FADE_CONCAVE) {
    clip = a * a;
    other = b * b;
  } else {
    clip = std::sqrt(a);
    other = std::sqrt(1 - std::sqrt(a));
  }
}

// The overlap's pairs of one chunk, from pair `first` of an overlap of m: the gains of a block of
// pairs first, one for every sample of a pair, then its samples, every channel.
template <int kType, int kBytes, int kChannels>
[[gnu::always_inline]] inline void crossfadeFrames(BYTE* clip, const BYTE* other, LONG count, LONG first, LONG m) {
  constexpr LONG kBlock = 256;
  constexpr size_t kC = kChannels;
  // Gains are repeated per channel so that the sample loop below can walk samples and gains with
  // one index. The block size bounds these stack arrays.
  double clipGains[kBlock * kC], otherGains[kBlock * kC];
  for (LONG start = 0; start < count; start += kBlock) {
    const LONG n = std::min(kBlock, count - start);
    for (LONG i = 0; i < n; ++i) {
      double clip, other;
      // The index counts from the start of the whole overlap, not of the chunk; otherwise the clip
      // would jump back to full gain at each chunk.
      gainsAt<kType>(first + start + i, m, clip, other);
      for (size_t c = 0; c < kC; ++c) {
        clipGains[i * kC + c] = clip;
        otherGains[i * kC + c] = other;
      }
    }
    BYTE* x = clip + static_cast<size_t>(start) * kC * kBytes;
    const BYTE* c = other + static_cast<size_t>(start) * kC * kBytes;
    for (size_t k = 0; k < static_cast<size_t>(n) * kC; ++k) {
      // Each product is cut toward zero before the sum: two samples of 3 at gain 0.5 give 1 + 1 =
      // 2, not 3.
      const int a = static_cast<int>(detail::LoadSample<kBytes>(x + k * kBytes) * clipGains[k]);
      const int b = static_cast<int>(detail::LoadSample<kBytes>(c + k * kBytes) * otherGains[k]);
      detail::StoreSample<kBytes>(x + k * kBytes, Saturate(a + b));
    }
  }
}

template <int kType>
void crossfadeLayout(int layout, BYTE* clip, const BYTE* other, LONG count, LONG first, LONG m) {
  WithLayout(layout, [&]<int kBytes, int kChannels>() {
    AtVectorIsa([&]() __attribute__((always_inline)) {
      crossfadeFrames<kType, kBytes, kChannels>(clip, other, count, first, m);
    });
  });
}

// The overlap crossfaded, then the rest of the clipboard's audio; the progress counts the
// clipboard's frames.
LONG loop(Run& run, Progress& progress) {
  Crossfade& s = run.State<Crossfade>();
  const LONG total = s.Length();
  LONG clipboardRemaining = total;
  const LONG result = MixInHalves(run, progress, s.Record(), s.overlap, clipboardRemaining, total,
                                  [&](BYTE* clip, const BYTE* other, LONG n, LONG k) {
                                    switch (params.type) {
                                      case FADE_LINEAR:
                                        crossfadeLayout<FADE_LINEAR>(run.layout, clip, other, n, k, s.overlap);
                                        break;
                                      case FADE_CONCAVE:
                                        crossfadeLayout<FADE_CONCAVE>(run.layout, clip, other, n, k, s.overlap);
                                        break;
                                      case FADE_CONVEX:
                                        crossfadeLayout<FADE_CONVEX>(run.layout, clip, other, n, k, s.overlap);
                                        break;
                                      default:
                                        break;  // the clip's frames pass unchanged
                                    }
                                    return true;
                                  });
  // A failed or cancelled mix ends here, before the clipboard's remainder is written.
  if (result != EFFERR_OK) return result;
  return CopyClipboardRest(run, progress, s.Record(), clipboardRemaining, total);
}

}  // namespace

const EffectModule kModule = {
    .name = "Crossfade...",
    .description = "Fade over time from the current file to the clipboard data.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 1,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Applying crossfade...",
    .reset = reset,
    .prepare = prepare,
    .begin = begin,
    .process = nullptr,
    .end = nullptr,
    .idle = [](LONG) { return false; },
    .loop = loop,
};

}  // namespace kv::effects::crossfade
