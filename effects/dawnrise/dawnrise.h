// DAWNRISE: fades the selection in, from an initial gain factor at its start to full gain at its end, linearly or along
// a curve.
#pragma once

#include "effects/common/effect_module.h"
#include "effects/common/fade.h"

namespace kv::effects::dawnrise {

extern FadeParams params;
extern const EffectModule kModule;

}  // namespace kv::effects::dawnrise
