/*
 * Checks the sample arithmetic and the format test that the effects build on. Samples of 8 bits
 * are widened to the 16-bit scale, worked on, clipped to the symmetric range and narrowed again,
 * so the tables pin the rounding at each of these steps. The last test maps a wave format to its
 * layout code, with 0 for a format that has none.
 */
#include "effects/common/samples.h"

#include <gtest/gtest.h>

#include "effects/common/layout.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using namespace kv::effects;

TEST(Samples, WideningAndNarrowing) {
  struct Case {
    uint8_t sample;
    int widened;
  };
  // Widening is (sample - 128) * 256, so 1 becomes -127 * 256 = -32512. Narrowing must undo it
  // exactly.
  for (const Case& c : {Case{0, -32768}, Case{1, -32512}, Case{127, -256}, Case{128, 0}, Case{255, 32512}}) {
    EXPECT_EQ(Widen8(c.sample), c.widened) << int{c.sample};
    EXPECT_EQ(Narrow8(c.widened), c.sample) << int{c.sample};
  }
  // Narrowing after clipping never wraps.
  EXPECT_EQ(Narrow8(Clip(40000.0)), 255);
  // Clip gives -32767, and -32767 >> 8 rounds down to -128, which lands on 0 once 128 is added.
  EXPECT_EQ(Narrow8(Clip(-40000.0)), 0);
  EXPECT_EQ(Narrow8(32767), 255);
  EXPECT_EQ(Narrow8(-32767), 0);
  EXPECT_EQ(Narrow8(-1), 127);  // an arithmetic shift: -1 >> 8 is -1
}

TEST(Samples, ClippingTruncatesTowardZeroWithinTheSymmetricRange) {
  struct Case {
    double value;
    int expected;
  };
  // -32768 is itself out of range and moves to -32767. NaN compares false with every bound, so it
  // needs its own result, 0.
  const Case cases[] = {{2.9, 2},           {-2.9, -2},     {-0.9, 0},        {32767.5, 32767},
                        {-32768.0, -32767}, {1e300, 32767}, {-1e300, -32767}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(Clip(c.value), c.expected) << c.value;
  EXPECT_EQ(Saturate(int64_t{30000} + 30000), 32767);
  EXPECT_EQ(Saturate(int64_t{-30000} - 30000), -32767);
  EXPECT_EQ(Saturate(-32768), -32767);
  EXPECT_EQ(Saturate(1234), 1234);
}

TEST(Samples, LayoutsByBitsAndChannels) {
  struct Case {
    int channels, bits, blockAlign, layout;
  };
  const Case cases[] = {
      {1, 8, 1, LAYOUT_MONO8},
      {1, 16, 2, LAYOUT_MONO16},
      {2, 8, 2, LAYOUT_STEREO8},
      {2, 16, 4, LAYOUT_STEREO16},
      {1, 32, 4, 0},
      {1, 24, 3, 0},
      {2, 32, 8, 0},
      {3, 8, 3, 0},
      {0, 16, 0, 0},
      {2, 16, 8, 0},
      {1, 12, 2, 0},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX f = kv::audiotest::Pcm(8000, c.channels, c.bits);
    // Replaces the alignment the helper set, so that a row can contradict its channels and bits: 2
    // x 16 needs 4, and a row with 8 is refused.
    f.nBlockAlign = static_cast<WORD>(c.blockAlign);
    EXPECT_EQ(LayoutOf(f), c.layout) << c.channels << " x " << c.bits;
  }
}

}  // namespace
