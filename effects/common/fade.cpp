#include "effects/common/fade.h"

#include "effects/common/ask.h"
#include "effects/common/sample_map.h"

namespace kv::effects {
namespace {

constexpr double kMinimum = 0.0;
constexpr double kMaximum = 1.0;

// The fade over one chunk, for a fade type known at compile time.
template <int kType>
void fadeFrames(double g, FadeDirection direction, const Run& run, const Chunk& chunk, unsigned channels) {
  const double length = run.lLength;
  LONG last = -1;
  double gain = 0;
  MapSamples(run.layout, chunk.frames, chunk.count, channels, [&](int s, LONG i, int) {
    if (i != last) {
      const double k = chunk.offset + i;
      const double u = direction == FadeDirection::kOut ? 1 - k / length : k / length;
      gain = FadeGain(kType, g, u);
      last = i;
    }
    return Clip(s * gain);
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
      return fadeFrames<FADE_LINEAR>(params.gain, direction, run, chunk, channels);
    case FADE_CONCAVE:
      return fadeFrames<FADE_CONCAVE>(params.gain, direction, run, chunk, channels);
    case FADE_CONVEX:
      return fadeFrames<FADE_CONVEX>(params.gain, direction, run, chunk, channels);
    default:
      return;  // written as read
  }
}

}  // namespace kv::effects
