// GAIN: scales the selected samples by a gain from 0 to 5; on a stereo stream each channel has its
// own gain, and only a channel whose gain differs from 1 is chosen.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::gain {

struct Params {
  double left = 1.0;  // the gain of a mono stream, or of the left channel
  double right = 1.0;
  int16_t fLeft = 0;  // stereo: the left gain differs from 1
  int16_t fRight = 0;
};

// Kept from PREPARE to START.
extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::gain
