#include "effects/common/fade.h"

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects {
namespace {

constexpr double kMinimum = 0.0;
constexpr double kMaximum = 1.0;

// The fade over one chunk, for a fade type and a layout known at compile time: each frame's gain
// once, then its processed samples.
template <int kType, int kBytes, int kChannels>
void fadeFrames(double g, FadeDirection direction, const Run& run, const Chunk& chunk, unsigned channels) {
  const double length = run.lLength;
  const bool left = kChannels == 1 || (channels & kLeftChannel) != 0;
  const bool right = kChannels == 2 && (channels & kRightChannel) != 0;
  for (LONG i = 0; i < chunk.count; ++i) {
    const double k = chunk.offset + i;
    const double u = direction == FadeDirection::kOut ? 1 - k / length : k / length;
    const double gain = SampleGain(FadeGain(kType, g, u));
    BYTE* frame = chunk.frames + static_cast<size_t>(i) * kBytes * kChannels;
    if (left) detail::StoreSample<kBytes>(frame, Scale(detail::LoadSample<kBytes>(frame), gain));
    if (right) detail::StoreSample<kBytes>(frame + kBytes, Scale(detail::LoadSample<kBytes>(frame + kBytes), gain));
  }
}

template <int kType>
void fadeLayout(double g, FadeDirection direction, const Run& run, const Chunk& chunk, unsigned channels) {
  WithLayout(run.layout, [&]<int kBytes, int kChannels>() {
    fadeFrames<kType, kBytes, kChannels>(g, direction, run, chunk, channels);
  });
}

}  // namespace

LONG PrepareFade(FadeParams& params, const FadeTexts& texts, PAVISTREAM stream, LONG* lpcbBuffer, HWND hwndOwner) {
  PCMWAVEFORMAT format;
  if (ReadPcmFormat(stream, format) != EFFERR_OK) return EFFERR_STREAMINFO;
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
