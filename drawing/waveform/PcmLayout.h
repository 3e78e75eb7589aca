// The stream's PCM format as the drawing reads it: the 16-byte PCMWAVEFORMAT and the sample layout
// it gives.
#pragma once

#include "platform/avifile/avifile.h"

namespace wavepen {

enum class SampleKind { None, Mono8, Mono16, Stereo8, Stereo16 };

struct PcmLayout {
  int channels = 0;
  int blockAlign = 0;
  int frameBytes = 0;  // F: bytes per sample, rounded up, times the channels
  SampleKind kind = SampleKind::None;
  LONG framesPerFill = 0;  // N: frames that one fill of the sample buffer may hold
};

// Reads the format at lStart. False when there is none or it is not PCM.
bool ReadPcmLayout(PAVISTREAM pavi, LONG lStart, PcmLayout& layout);

}  // namespace wavepen
