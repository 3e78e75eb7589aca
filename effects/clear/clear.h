// CLEAR: silences the selection; on a stereo stream the chosen channels. Silencing every channel
// writes silence without reading the source.
#pragma once

#include <cstdint>

#include "effects/common/channels.h"
#include "effects/common/effect_module.h"

namespace kv::effects::clear {

using Params = ChannelChoice;

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::clear
