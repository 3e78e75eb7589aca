// NORMAL: scales the selection so that its largest magnitude reaches full scale. A first pass
// only reads, to find the peak (on a stereo stream over the chosen channels); the second scales.
#pragma once

#include <cstdint>

#include "effects/common/channels.h"
#include "effects/common/effect_module.h"

namespace kv::effects::normal {

using Params = ChannelChoice;

extern Params params;
extern const EffectModule kModule;

// The gain for a peak magnitude (at least 1): 32767 / peak in single precision.
double GainForPeak(int32_t peak);

}  // namespace kv::effects::normal
