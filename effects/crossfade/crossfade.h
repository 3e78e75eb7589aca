// CROSSFADE: joins the clipboard's audio to the clip at the start of the selection. Over the
// overlap (the shorter of the selection and the clipboard audio) the clip fades out as the
// clipboard audio fades in; the rest of the clipboard audio follows, and the clip's own audio
// after the overlap is dropped: everything from the selection's start to the stream's end is
// replaced.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"
#include "streamhelp/askdlg.h"

namespace kv::effects::crossfade {

struct Params {
  int16_t type = FADE_LINEAR;  // FADE_LINEAR, FADE_CONCAVE or FADE_CONVEX
};

extern Params params;
extern const EffectModule kModule;

}  // namespace kv::effects::crossfade
