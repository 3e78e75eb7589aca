/*
 * Asks for the settings of a volume ramp and applies that ramp to audio in place, chunk by chunk.
 * PrepareFade fills the FadeParams from a mono or stereo dialog, and ProcessFade later reads the
 * same record for each chunk, so the parameters must outlive the step between them. ProcessFade
 * turns the fade type into a template argument, fadeLayout does the same for the sample layout,
 * and fadeFrames then computes gains and scales samples. No state passes from chunk to chunk: the
 * ramp position comes from the chunk's offset alone.
 */
#include "effects/common/fade.h"

#include <algorithm>

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"
#include "effects/common/vector_isa.h"

namespace kv::effects {
namespace {

constexpr double kMinimum = 0.0;
constexpr double kMaximum = 1.0;

// The fade over one chunk, for a fade type and a layout known at compile time: the gains of a
// block of frames first, then the block's processed samples; both loops vectorise.
template <int kType, int kBytes, int kChannels>
[[gnu::always_inline]] inline void fadeFrames(double g, FadeDirection direction, const Run& run, const Chunk& chunk,
                                              unsigned channels) {
  constexpr LONG kBlock = 256;
  constexpr size_t kC = kChannels;
  // The length of the whole selection, not of the chunk, so the ramp runs on smoothly across
  // chunks. It is not zero here, because RunStart skips an empty range when the module has no idle
  // function.
  const double length = run.lLength;
  const bool left = kChannels == 1 || (channels & kLeftChannel) != 0;
  const bool right = kChannels == 2 && (channels & kRightChannel) != 0;
  const bool both = left && (kChannels == 1 || right);
  double gains[kBlock * kC];  // every channel: one for every sample; one channel: one for every frame
  for (LONG first = 0; first < chunk.count; first += kBlock) {
    const LONG n = std::min(kBlock, chunk.count - first);
    for (LONG i = 0; i < n; ++i) {
      const double k = chunk.offset + first + i;
      // With 1000 frames, frame 250 has u = 0.75 fading out and 0.25 fading in; for a linear fade
      // with G = 0.2 the gains are 0.8 and 0.4.
      const double u = direction == FadeDirection::kOut ? 1 - k / length : k / length;
      // Scale converts the product to int before clipping, so the gain must first be bounded by
      // SampleGain.
      const double gain = SampleGain(FadeGain(kType, g, u));
      if (both) {
        // Repeating the gain for each channel lets the loop below use one index for samples and
        // gains alike.
        for (size_t c = 0; c < kC; ++c) gains[i * kC + c] = gain;
      } else {
        gains[i] = gain;
      }
    }
    BYTE* block = chunk.frames + static_cast<size_t>(first) * kC * kBytes;
    if (both) {
      for (size_t k = 0; k < static_cast<size_t>(n) * kC; ++k)
        detail::StoreSample<kBytes>(block + k * kBytes,
                                    Scale(detail::LoadSample<kBytes>(block + k * kBytes), gains[k]));
    } else if (left || right) {
      // Only one stereo channel is faded: k starts at sample 0 or 1 and steps over the other
      // channel, while gains advance once a frame.
      for (size_t f = 0, k = left ? 0 : 1; f < static_cast<size_t>(n); ++f, k += kC)
        detail::StoreSample<kBytes>(block + k * kBytes,
                                    Scale(detail::LoadSample<kBytes>(block + k * kBytes), gains[f]));
    }
  }
}

template <int kType>
void fadeLayout(double g, FadeDirection direction, const Run& run, const Chunk& chunk, unsigned channels) {
  WithLayout(run.layout, [&]<int kBytes, int kChannels>() {
    AtVectorIsa([&]() __attribute__((always_inline)) {
      fadeFrames<kType, kBytes, kChannels>(g, direction, run, chunk, channels);
    });
  });
}

}  // namespace

LONG PrepareFade(FadeParams& params, const FadeTexts& texts, PAVISTREAM stream, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
  // Only G starts afresh; the type and the channel flags go to the dialog as params holds them.
  params.gain = 0.0;
  int16_t ok = 0;
  LONG result;
  switch (format.wf.nChannels) {
    case 1:
      result = ASKMONOFADE(hwndOwner, texts.title, texts.label, &params.gain, kMinimum, kMaximum, &params.type, &ok);
      break;
    case 2:
      result = ASKSTEREOFADE(hwndOwner, texts.title, texts.label, &params.fLeft, &params.fRight, &params.gain, kMinimum,
                             kMaximum, &params.type, &ok);
      break;
    default:
      return EFFERR_LAYOUT;
  }
  // Leaving here with anything but EFFERR_OK keeps the host from calling START.
  if ((result = AskResult(result, ok)) != EFFERR_OK) return result;
  CapBuffer(lpcbBuffer, 32768);
  return EFFERR_OK;
}

void ProcessFade(const FadeParams& params, FadeDirection direction, const Run& run, const Chunk& chunk) {
  const unsigned channels = ChosenChannels(params.fLeft, params.fRight);
  switch (params.type) {
    case FADE_LINEAR:
      return fadeLayout<FADE_LINEAR>(params.gain, direction, run, chunk, channels);
    case FADE_CONCAVE:
      return fadeLayout<FADE_CONCAVE>(params.gain, direction, run, chunk, channels);
    case FADE_CONVEX:
      return fadeLayout<FADE_CONVEX>(params.gain, direction, run, chunk, channels);
    default:
      return;  // written as read
  }
}

}  // namespace kv::effects
