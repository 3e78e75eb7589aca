/*
 * Turns integer samples into the bytes of an in-memory stream, lets an effect module edit that
 * stream, and turns the result back into integers. A TestClip lays an editable stream over the
 * fake one; RunModule edits it in place, and Samples reads it whole afterwards. The clipboard
 * holder clears the AVI clipboard at both ends of its life, so nothing passes from one test to the
 * next.
 */
#include "tests/effects/module_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv::audiotest {

Bytes PcmBytes(int bits, const std::vector<int>& samples) {
  Bytes data;
  for (int s : samples) {
    if (bits == 8) {
      data.push_back(static_cast<uint8_t>(s));
    } else {
      const int16_t v = static_cast<int16_t>(s);
      uint8_t b[2];
      std::memcpy(b, &v, 2);
      data.insert(data.end(), b, b + 2);
    }
  }
  return data;
}

std::vector<int> PcmSamples(int bits, const Bytes& data) {
  std::vector<int> samples;
  if (bits == 8) return std::vector<int>(data.begin(), data.end());
  // Stops before a trailing odd byte, which is no whole sample.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, &data[i], 2);
    samples.push_back(v);
  }
  return samples;
}

// The initializers use the parameter sampleBits because the member bits is declared last and so is
// set last.
TestClip::TestClip(int rate, int channels, int sampleBits, const std::vector<int>& samples)
    : fake(FakeStream::Pcm(rate, channels, sampleBits, PcmBytes(sampleBits, samples))), base(fake), bits(sampleBits) {
  EXPECT_EQ(CreateEditableStream(&edit, base), AVIERR_OK);
}

std::vector<int> TestClip::Samples() const { return PcmSamples(bits, ReadAll(edit)); }

LONG RunModule(const kv::effects::EffectModule& module, PAVISTREAM stream, LONG start, LONG length, LONG cbBuffer,
               DWORD dwNotify) {
  // At least one byte is allocated, so data() points at real storage even when the module is told
  // cbBuffer is 0.
  Bytes buffer(static_cast<size_t>(std::max<LONG>(cbBuffer, 1)));
  return kv::effects::StartEffect(module, stream, start, length, buffer.data(), cbBuffer, dwNotify, 0);
}

ClipboardHolding::ClipboardHolding(PAVISTREAM stream) {
  AVIClearClipboard();
  if (!stream) return;
  PAVIFILE file = nullptr;
  EXPECT_EQ(AVIMakeFileFromStreams(&file, 1, &stream), AVIERR_OK);
  EXPECT_EQ(AVIPutFileOnClipboard(file), AVIERR_OK);
  if (file) AVIFileRelease(file);
}

ClipboardHolding::~ClipboardHolding() { AVIClearClipboard(); }

std::vector<int> Repeat(int value, size_t count) { return std::vector<int>(count, value); }

}  // namespace kv::audiotest
