// The delay-line form of START (reverb, digital delay): a ring of frames at the front of the work
// buffer, silent at the start of every run, and the chunks in the rest. The output runs as many
// frames past the selection as the ring holds (the echo's tail), in silence past the source's
// end, and replaces what it covers of the source.
#pragma once

#include <algorithm>
#include <cstdint>

#include "effects/common/channels.h"
#include "effects/common/effect_module.h"
#include "effects/common/sample_map.h"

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

// process of a delay-line module: `frames.template operator()<kBytes, kChannels>(processed)` for
// the run's layout, `processed` telling which samples of a frame go through the line (a mono
// frame's one always, a stereo frame's by its flag); EFFERR_LAYOUT for another layout.
template <class Frames>
LONG ProcessDelayLayout(int layout, int16_t fLeft, int16_t fRight, Frames frames) {
  const unsigned channels = FlaggedChannels(fLeft, fRight);
  const bool known = WithLayout(layout, [&]<int kBytes, int kChannels>() {
    const bool processed[2] = {kChannels == 1 || (channels & kLeftChannel) != 0, (channels & kRightChannel) != 0};
    frames.template operator()<kBytes, kChannels>(processed);
  });
  return known ? EFFERR_OK : EFFERR_LAYOUT;
}

// One chunk through a ring, span by span: a span takes at most `limit(frames left)` frames (it
// ends where a position of the ring wraps) and ends where the input, the selection's
// `inputLength` frames, ends. `span.template operator()<kRead, kInput>(work, frames)` does one:
// kRead, the chunk's frames were read from the source; kInput, they lie within the selection
// (past it only the ring's echo goes on).
template <class Limit, class Span>
void ForEachDelaySpan(const Chunk& chunk, LONG inputLength, size_t frameBytes, Limit limit, Span span) {
  for (LONG j = 0; j < chunk.count;) {
    LONG n = limit(chunk.count - j);
    const LONG k = chunk.offset + j;
    const bool input = k < inputLength;
    if (input) n = std::min(n, inputLength - k);
    BYTE* work = chunk.frames + static_cast<size_t>(j) * frameBytes;
    if (chunk.read) {
      input ? span.template operator()<true, true>(work, n) : span.template operator()<true, false>(work, n);
    } else {
      input ? span.template operator()<false, true>(work, n) : span.template operator()<false, false>(work, n);
    }
    j += n;
  }
}

// Every sample k of `frames` frames, with whether it goes through the line: one flat loop when
// every channel does (which vectorises), else sample by sample with its channel's flag.
template <int kChannels, class Sample>
[[gnu::always_inline]] inline void ForEachRingSample(LONG frames, const bool (&processed)[2], Sample sample) {
  constexpr size_t kC = kChannels;
  const size_t n = static_cast<size_t>(frames) * kC;
  if (kChannels == 1 || (processed[0] && processed[1])) {
    for (size_t k = 0; k < n; ++k) sample(k, true);
    return;
  }
  for (size_t k = 0; k < n; ++k) sample(k, processed[k % kC]);
}

}  // namespace kv::effects
