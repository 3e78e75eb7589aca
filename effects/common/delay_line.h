// The delay-line form of START (reverb, digital delay): a ring of frames at the front of the work
// buffer, silent at the start of every run, and the chunks in the rest. The output runs as many
// frames past the selection as the ring holds (the echo's tail), in silence past the source's
// end, and replaces what it covers of the source.
#pragma once

#include <cstdint>

#include "effects/common/effect_module.h"

namespace kv::effects {

// The extra work area a delay line's buffer asks for, and the least it must have.
inline constexpr LONG kDelayWorkArea = 32768;
inline constexpr LONG kDelayLeastWorkArea = 4096;

// PREPARE: the work buffer becomes the smaller of itself and the line plus kDelayWorkArea;
// EFFERR_NOMEMORY (and the size left alone) when it cannot hold the line plus
// kDelayLeastWorkArea.
LONG SizeDelayBuffer(uint64_t lineBytes, LONG* lpcbBuffer);

// The frames of a delay of `seconds` at `samplesPerSec`, rounded toward zero; a negative or
// undefined delay is 0, one beyond the 32-bit range its largest value.
LONG DelayFrames(double seconds, DWORD samplesPerSec);

// begin: carves a silent ring of `frames` frames from the front of the buffer (*line: its start)
// and sets the lengths: output = the selection and `frames` more, read = what of that the source
// holds, pasted over as much. EFFERR_NOMEMORY when the ring leaves no frame for the chunks.
LONG BeginDelayLine(Run& run, LONG frames, BYTE** line);

}  // namespace kv::effects
