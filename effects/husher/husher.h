// HUSHER: a noise gate; the selected samples whose magnitude lies below a threshold (0 to 1 of
// full scale) become silence. On a stereo stream the chosen channels.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::husher {

struct Params {
  double threshold = 0.0;
  int16_t fLeft = 1;
  int16_t fRight = 1;
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::husher
