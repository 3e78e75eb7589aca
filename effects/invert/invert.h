// INVERT: negates the selected samples (-32768 becomes +32767); on a stereo stream the chosen
// channels.
#pragma once

#include <cstdint>

#include "effects/common/channels.h"
#include "effects/common/effect_module.h"

namespace kv::effects::invert {

using Params = ChannelChoice;

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::invert
