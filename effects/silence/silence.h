// SILENCE: inserts silence of a duration typed in milliseconds at the position; nothing of the
// stream is replaced.
#pragma once

#include "effects/common/effect_module.h"

namespace kv::effects::silence {

struct Params {
  LONG milliseconds = 0;
};

extern Params params;
extern const EffectModule kModule;

// The frames of a duration at a rate, rounded toward zero; a negative duration is none.
int64_t FramesOf(LONG milliseconds, DWORD samplesPerSec);

}  // namespace kv::effects::silence
