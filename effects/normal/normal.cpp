/*
 * Raises or lowers the level in two passes over the same range. start runs findPeak with the
 * caller's buffer, turns the peak into the shared gain, and then hands over to RunStart with
 * kModule, whose process applies that gain. The passes must keep this order, and both take their
 * channels from params, which prepare fills beforehand.
 */
#include "effects/normal/normal.h"

#include <algorithm>
#include <cstdlib>

#include "effects/common/ask.h"
#include "effects/common/progress.h"
#include "effects/common/sample_map.h"

namespace kv::effects::normal {

Params params;

namespace {

// Set by start before RunStart; process reads it for its chunk.
double gain = 1.0;  // found by the peak pass for the normalizing pass

void reset() {
  params = Params{};
  gain = 1.0;
}

LONG prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
  return PrepareChannelChoice(stream, hwndOwner, "Normalize", reset, params, lpcbBuffer, 32768);
}

// The largest and the smallest sample of the range, starting from 1 and 0.
struct Peak {
  // Starting at 1 keeps the peak above zero, so a silent selection gets a gain of 32767 and its
  // zeros stay zeros.
  int32_t largest = 1;
  int32_t smallest = 0;
};

// The chunk's largest and smallest sample over the channels; a sample above the largest cannot be
// below the smallest, so the two are kept apart.
template <int kBytes, int kChannels>
void peakOfFrames(const BYTE* frames, LONG count, unsigned channels, Peak& peak) {
  int largest = peak.largest, smallest = peak.smallest;
  const size_t n = static_cast<size_t>(count) * kChannels;
  // Samples are interleaved: with the right channel alone chosen, the walk visits 1, 3, 5 and so
  // on; with both, it visits them all.
  const size_t first = kChannels == 2 && !(channels & kLeftChannel) ? 1 : 0;
  const size_t step = kChannels == 2 && channels != kBothChannels ? 2 : 1;
  // No chosen channel leaves the running peak untouched.
  if (kChannels == 2 && !channels) return;
  for (size_t k = first; k < n; k += step) {
    const int s = detail::LoadSample<kBytes>(frames + k * kBytes);
    largest = s > largest ? s : largest;
    smallest = s < smallest ? s : smallest;
  }
  peak.largest = largest;
  peak.smallest = smallest;
}

void peakOf(int layout, const BYTE* frames, LONG count, unsigned channels, Peak& peak) {
  WithLayout(layout,
             [&]<int kBytes, int kChannels>() { peakOfFrames<kBytes, kChannels>(frames, count, channels, peak); });
}

LONG findPeak(PAVISTREAM stream, LONG lStart, LONG lLength, BYTE* buffer, LONG cbBuffer, Progress& progress,
              Peak& peak) {
  LPPCMSTREAM source = nullptr;
  LONG result = _STREAMOPEN(stream, &source);
  if (result != EFFERR_OK) return result;
  const int layout = LayoutOf(source->wfx);
  const LONG framesPerChunk = buffer && cbBuffer > 0 ? cbBuffer / source->cbFrame : 0;
  // The sum is widened to 64 bits so that a large start plus length cannot overflow.
  if (lStart < 0 || lLength < 0 || int64_t{lStart} + lLength > source->info.dwLength) {
    result = EFFERR_READ;
  } else if (!layout) {
    result = EFFERR_LAYOUT;
  } else if (framesPerChunk <= 0) {
    result = EFFERR_NOMEMORY;
  }
  _STREAMSEEK(source, lStart, STREAMSEEK_SET);
  const unsigned channels = FlaggedChannels(params.fLeft, params.fRight);
  for (LONG remaining = lLength; result == EFFERR_OK && remaining > 0;) {
    if (progress.Cancelled()) {
      result = EFFERR_CANCELLED;
      break;
    }
    const LONG n = std::min(framesPerChunk, remaining);
    if (_STREAMREAD(source, buffer, n) != n) {
      result = EFFERR_READ;
      break;
    }
    peakOf(layout, buffer, n, channels, peak);
    remaining -= n;
    progress.Step(remaining, lLength);
  }
  // Failures after the open set result instead of returning, so the stream is closed here in those
  // cases too.
  _STREAMCLOSE(source);
  return result;
}

LONG start(PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer, DWORD dwNotify, WPARAM wParam) {
  Peak peak;
  {
    // The inner scope ends this progress before RunStart begins the second pass.
    Progress progress(dwNotify, wParam, "Finding peak...");
    progress.First();
    const LONG result = lLength == 0
                            ? EFFERR_OK
                            : findPeak(stream, lStart, lLength, static_cast<BYTE*>(lpBuffer), cbBuffer, progress, peak);
    progress.Final();
    if (result != EFFERR_OK) return result;
  }
  // Negating the smallest sample is done in 32 bits, so -32768 becomes 32768 and the gain falls
  // just under 1.
  gain = GainForPeak(std::max(peak.largest, -peak.smallest));
  return RunStart(kModule, stream, lStart, lLength, lpBuffer, cbBuffer, dwNotify, wParam);
}

LONG process(Run& run, const Chunk& chunk) {
  const double g = SampleGain(gain);
  MapSamples(run.layout, chunk.frames, chunk.count, ChosenChannels(params.fLeft, params.fRight),
             [g](int s, LONG, int) { return Scale(s, g); });
  return EFFERR_OK;
}

}  // namespace

// The lower bound of 1 prevents division by zero. A peak of 16384 gives about 1.99994.
double GainForPeak(int32_t peak) { return static_cast<float>(32767.0 / std::max(peak, 1)); }

const EffectModule kModule = {
    .name = "Normalize",
    .description = "Change the gain to use the full dynamic range.",
    .needsSelection = 1,
    .needsNoSelection = 0,
    .needsClipboard = 0,
    .monoOnly = 0,
    .stereoOnly = 0,
    .caption = "Normalizing...",
    .reset = reset,
    .prepare = prepare,
    .begin = nullptr,
    .process = process,
    .end = nullptr,
    .start = start,
};

}  // namespace kv::effects::normal
