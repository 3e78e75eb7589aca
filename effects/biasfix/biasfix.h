// BIASFIX: adds a constant DC offset, from -1 to 1 of full scale, to the selected samples; on a
// stereo stream to the chosen channels.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::biasfix {

struct Params {
  double offset = 0.0;
  int16_t fLeft = 1;
  int16_t fRight = 1;
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::biasfix
