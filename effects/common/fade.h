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

}  // namespace kv::effects
