#pragma once

#include <cstdint>

#include "drawing/waveform/PcmLayout.h"

namespace wavepen {

// Reads up to layout.framesPerFill frames at `position` into the start of the buffer, stopping at
// the stream's end; returns the number of frames asked for (0 at or past the end). The success of
// the read itself is not looked at.
LONG ReadSamples(PAVISTREAM pavi, uint8_t* buffer, const PcmLayout& layout, int64_t position);

}  // namespace wavepen
