// Running an effect module's description (its kModule, with parameters set directly) over a small
// clip: samples in and out as integers, an editable clip over an in-memory stream, and the AVI
// clipboard holding a stream.
#pragma once

#include <initializer_list>
#include <vector>

#include "effects/common/effect_module.h"
#include "tests/streamhelp/audio_support.h"

namespace kv::audiotest {

// Samples as a stream holds them: signed 16-bit, or unsigned 8-bit (0 .. 255); stereo
// interleaved, left first.
Bytes PcmBytes(int bits, const std::vector<int>& samples);
std::vector<int> PcmSamples(int bits, const Bytes& data);

// An editable clip over an in-memory stream, as the clip engine holds its audio.
struct TestClip {
  FakeStream* fake;
  Ref<IAVIStream> base;
  Ref<IAVIStream> edit;
  TestClip(int rate, int channels, int bits, const std::vector<int>& samples);
  std::vector<int> Samples() const;
  int bits;
};

// START of the module over the range, with a work buffer of `cbBuffer` bytes; dwNotify as START
// takes it (0: no reports).
LONG RunModule(const kv::effects::EffectModule& module, PAVISTREAM stream, LONG start, LONG length, LONG cbBuffer,
               DWORD dwNotify = 0);

// While it lives, the AVI clipboard holds a file of one audio stream (null: nothing).
class ClipboardHolding {
 public:
  explicit ClipboardHolding(PAVISTREAM stream);
  ~ClipboardHolding();
  ClipboardHolding(const ClipboardHolding&) = delete;
  ClipboardHolding& operator=(const ClipboardHolding&) = delete;
};

// `count` copies of `value`.
std::vector<int> Repeat(int value, size_t count);

}  // namespace kv::audiotest
