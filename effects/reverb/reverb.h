// REVERB: the echo of three reflecting surfaces. The audio runs through a ring with three taps;
// each tap is smoothed over its two neighbours, fed back into the ring with one gain and mixed
// into the output with another. The echo rings on for a ring's length past the selection.
#pragma once

#include "effects/common/effect_module.h"
#include "streamhelp/askdlg.h"

namespace kv::effects::reverb {

// As the dialog left it; PREPARE then inverts the six gains (the gains used are their negatives).
extern REVERBPARAMS params;
extern const EffectModule kModule;

// The module's built-in settings, written before every dialog.
REVERBPARAMS Defaults(bool stereo);

// PREPARE's work after the dialog: inverts the gains of `params`, finds the taps in frames at the
// rate, and sizes the work buffer for the ring (frames of `blockAlign` bytes) and the chunks.
LONG Derive(DWORD samplesPerSec, WORD blockAlign, LONG* lpcbBuffer);

// The taps in frames and the ring's length (the longest tap and 1), as Derive found them.
struct Taps {
  LONG frames[3];
  LONG lineFrames;
};
Taps CurrentTaps();

}  // namespace kv::effects::reverb
