// DELAY: the echo of one reflecting surface. A ring of one delay's length feeds back into itself
// at 0.3 and is mixed into the output at an adjustable level; the echo rings on for one delay past
// the selection.
#pragma once

#include "effects/common/effect_module.h"
#include "streamhelp/askdlg.h"

namespace kv::effects::delay {

// As the dialog left it; PREPARE then inverts the mix (the level used is its negative).
extern DELAYPARAMS params;
extern const EffectModule kModule;

// The feedback inside the ring.
inline constexpr double kFeedback = 0.3;

// The module's built-in settings, written before every dialog.
DELAYPARAMS Defaults(bool stereo);

// PREPARE's work after the dialog: inverts the mix, finds the delay in frames at the rate, and
// sizes the work buffer for the ring (frames of `blockAlign` bytes) and the chunks.
LONG Derive(DWORD samplesPerSec, WORD blockAlign, LONG* lpcbBuffer);
// The delay in frames, as Derive found it.
LONG CurrentDelay();

}  // namespace kv::effects::delay
