// REPRISE: mixes the clipboard's audio into the selection again and again, from its start to its
// end, with a gain that falls by a decay factor for every portion of the clipboard audio taken.
// The selection keeps its length.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects::reprise {

struct Params {
  double decay = 0.5;  // 0 to 1
  int16_t fLeft = 1;   // stereo: the channels mixed into
  int16_t fRight = 1;
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::reprise
