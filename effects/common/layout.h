// The sample layouts an effect module processes: the channel count times the frame size.
#pragma once

#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"

#define LAYOUT_MONO8 1     // 1 byte a frame
#define LAYOUT_MONO16 2    // 2 bytes a frame
#define LAYOUT_STEREO8 4   // 2 bytes a frame: left, right
#define LAYOUT_STEREO16 8  // 4 bytes a frame: left, right

namespace kv::effects {

// The layout of a format, or 0 when it is none of the four. Bits and channels are checked each on
// its own, so that 32-bit mono is never taken for 8-bit stereo.
constexpr int LayoutOf(const WAVEFORMATEX& wfx) {
  if ((wfx.wBitsPerSample != 8 && wfx.wBitsPerSample != 16) || (wfx.nChannels != 1 && wfx.nChannels != 2)) return 0;
  const int cbFrame = wfx.wBitsPerSample / 8 * wfx.nChannels;
  if (wfx.nBlockAlign != cbFrame) return 0;
  return wfx.nChannels * cbFrame;
}

constexpr bool IsStereo(int layout) { return layout == LAYOUT_STEREO8 || layout == LAYOUT_STEREO16; }
constexpr bool Is8Bit(int layout) { return layout == LAYOUT_MONO8 || layout == LAYOUT_STEREO8; }

}  // namespace kv::effects
