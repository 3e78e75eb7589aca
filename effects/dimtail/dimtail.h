// DIMTAIL: fades the selection out, from full gain at its start to a final gain factor at its end, linearly or along a
// curve.
#pragma once

#include "effects/common/effect_module.h"
#include "effects/common/fade.h"

namespace kv::effects::dimtail {

extern FadeParams params;
extern const EffectModule kModule;

}  // namespace kv::effects::dimtail
