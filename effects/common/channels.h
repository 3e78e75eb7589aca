// The channels of a stereo frame that an effect processes, as a mask: bit 0 the left sample (the
// first of the frame), bit 1 the right. Mono frames have their one sample processed whatever the
// mask.
#pragma once

#include <cstdint>

namespace kv::effects {

inline constexpr unsigned kLeftChannel = 1;
inline constexpr unsigned kRightChannel = 2;
inline constexpr unsigned kBothChannels = 3;

// A dialog's channel choice as most modules read it: both flags set, both channels; else the left
// flag, the left one; otherwise the right one.
constexpr unsigned ChosenChannels(int16_t left, int16_t right) {
  return left && right ? kBothChannels : left ? kLeftChannel : kRightChannel;
}

// The parameters of a module whose one choice is the channels of a stereo stream (normalize,
// invert, clear): both unless the dialog says otherwise.
struct ChannelChoice {
  int16_t fLeft = 1;
  int16_t fRight = 1;
};

// Each flag on its own (the delay lines and the mix loop): no flag, no channel.
constexpr unsigned FlaggedChannels(int16_t left, int16_t right) {
  return (left ? kLeftChannel : 0u) | (right ? kRightChannel : 0u);
}

}  // namespace kv::effects
