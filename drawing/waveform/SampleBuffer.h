// The module's one sample buffer: 16 KB of fixed global memory, locked from INIT to QUIT and shared
// by every drawing call.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"

namespace wavepen {

inline constexpr LONG kSampleBufferBytes = 16384;

class SampleBuffer {
 public:
  // Allocates and locks the buffer (keeps one already held); false when that fails.
  static bool Allocate();
  // Unlocks and frees the buffer and forgets it; nothing when none is held.
  static void Free();
  // The locked buffer, or null before INIT and after QUIT.
  static uint8_t* Data();
};

}  // namespace wavepen
