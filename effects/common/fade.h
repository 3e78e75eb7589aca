// The fades (fade out, fade in): the gain of the selection ramps between full gain and a gain
// factor G, linearly or along a curve, frame by frame.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/common/effect_module.h"
#include "streamhelp/askdlg.h"

namespace kv::effects {

struct FadeParams {
  double gain = 0.0;           // G, 0 to 1: reached at the end of a fade out, the start of a fade in
  int16_t type = FADE_LINEAR;  // FADE_LINEAR, FADE_CONCAVE or FADE_CONVEX
  int16_t fLeft = 0;           // stereo: the channels faded
  int16_t fRight = 0;
};

enum class FadeDirection { kOut, kIn };

struct FadeTexts {
  const char* title;  // the dialog's
  const char* label;  // names the gain factor
};

// The gain at ramp position u (1 at full gain, 0 at G) for a fade type; NaN for another type.
inline double FadeGain(int type, double g, double u) {
  switch (type) {
    case FADE_LINEAR:
      return g + (1 - g) * u;
    case FADE_CONCAVE: {
      const double root = std::sqrt(g);
      const double v = root + (1 - root) * u;
      return v * v;
    }
    case FADE_CONVEX:
      return std::sqrt(g * g + (1 - g * g) * u);
    default:
      return NAN;
  }
}

// PREPARE of a fade: G set to 0, then the mono or the stereo fade dialog.
LONG PrepareFade(FadeParams& params, const FadeTexts& texts, PAVISTREAM stream, LONG* lpcbBuffer, HWND hwndOwner);
// The frames of one chunk faded in place: frame k of the selection (of length L) gets the gain at
// u = 1 - k / L (out) or k / L (in). Another fade type leaves the chunk as it is.
void ProcessFade(const FadeParams& params, FadeDirection direction, const Run& run, const Chunk& chunk);

// A fade module's parts over its parameters, its direction and its dialog's texts.
template <FadeParams& kParams, FadeDirection kDirection, const FadeTexts& kTexts>
struct FadeModule {
  static void Reset() { kParams = FadeParams{}; }
  static LONG Prepare(PAVISTREAM stream, LONG, LONG, LONG* lpcbBuffer, HWND hwndOwner) {
    return PrepareFade(kParams, kTexts, stream, lpcbBuffer, hwndOwner);
  }
  static LONG Process(Run& run, const Chunk& chunk) {
    ProcessFade(kParams, kDirection, run, chunk);
    return EFFERR_OK;
  }
};

// The description of a fade module made of `Parts` (a FadeModule): offered for a selection, the
// skeleton's chunk loop.
template <class Parts>
constexpr EffectModule DescribeFade(const char* name, const char* description, const char* caption) {
  return EffectModule{
      .name = name,
      .description = description,
      .needsSelection = 1,
      .needsNoSelection = 0,
      .needsClipboard = 0,
      .monoOnly = 0,
      .stereoOnly = 0,
      .caption = caption,
      .reset = Parts::Reset,
      .prepare = Parts::Prepare,
      .begin = nullptr,
      .process = Parts::Process,
      .end = nullptr,
  };
}

}  // namespace kv::effects
