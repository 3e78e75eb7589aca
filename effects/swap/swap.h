// SWAP: exchanges the left and the right channel of a stereo stream.
#pragma once

#include "effects/common/effect_module.h"

namespace kv::effects::swap {

extern const EffectModule kModule;

}  // namespace kv::effects::swap
