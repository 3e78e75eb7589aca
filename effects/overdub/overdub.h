// OVERDUB: mixes the clipboard's audio into the stream once, sample by sample, from the position
// on. With a length, the mix stops at its end or the clipboard audio's, whichever comes first;
// with none, the whole clipboard audio is mixed in and what reaches past the stream's end is
// appended.
#pragma once

#include "effects/common/effect_module.h"

namespace kv::effects::overdub {

extern const EffectModule kModule;

}  // namespace kv::effects::overdub
