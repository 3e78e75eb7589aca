// INVERT: negates the selected samples (-32768 becomes +32767); on a stereo stream the chosen
// channels.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::invert {

struct Params {
  int16_t fLeft = 1;
  int16_t fRight = 1;
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::invert
