// CLEAR: silences the selection; on a stereo stream the chosen channels. Silencing every channel
// writes silence without reading the source.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::clear {

struct Params {
  int16_t fLeft = 1;
  int16_t fRight = 1;
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::clear
