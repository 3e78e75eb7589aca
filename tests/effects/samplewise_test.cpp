// The sample-wise effects (gain, invert, DC offset, noise gate, clear, swap) on tables of samples:
// 8- and 16-bit, mono and stereo, the clipping to -32767 .. +32767, the truncation toward zero and
// the channel choice, with their parameters set directly.
#include <gtest/gtest.h>

#include <functional>

#include "effects/biasfix/biasfix.h"
#include "effects/clear/clear.h"
#include "effects/gain/gain.h"
#include "effects/husher/husher.h"
#include "effects/invert/invert.h"
#include "effects/swap/swap.h"
#include "platform/testsupport/user_seam.h"
#include "tests/effects/module_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

// One run of a module over a small clip. Stereo samples are interleaved, left then right, and
// 8-bit samples are unsigned with silence at 128.
struct Case {
  const char* what;
  const fx::EffectModule& module;
  std::function<void()> set;  // the parameters
  int channels, bits;
  std::vector<int> input, expected;
};

// Plays the rows in order. The effect's parameters are globals that outlive a row, so each row
// sets its own before its module runs.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    TestClip clip(8000, c.channels, c.bits, c.input);
    // Lengths are passed in frames, not samples: four stereo values are two frames.
    const LONG frames = static_cast<LONG>(c.input.size()) / c.channels;
    // A chunk of three frames, so that every case spans chunk borders.
    ASSERT_EQ(RunModule(c.module, clip.edit, 0, frames, 3 * c.channels * c.bits / 8), EFFERR_OK);
    EXPECT_EQ(clip.Samples(), c.expected);
  }
}

// Builds a setter that runs later, so the factors are captured by value. The last two fields are
// set just for a factor other than 1.0: gain(1.0, 3.0) stores 0 and 1.
auto gain(double left, double right) {
  return [=] {
    fx::gain::params = {left, right, static_cast<int16_t>(left != 1.0), static_cast<int16_t>(right != 1.0)};
  };
}
// Both flags stay 0 even though the factor differs from 1.0; the mono rows expect the first factor
// to be applied all the same.
auto mono(double g) {
  return [=] { fx::gain::params = {g, 1.0, 0, 0}; };
}

// The 8-bit rows follow the widened value. At gain 2.0, 60 is -17408, doubles to -34816, clips to
// -32767 and narrows to 0. At 0.5, 127 is -256, halves to -128, and -128 >> 8 is -1, so it stays
// 127, while 129 halves to 128 and falls to 128. In 16 bits, 6553 * 5 = 32765 still fits, but 6554
// * 5 = 32770 clips.
TEST(SampleWise, Gain) {
  RunTable({
      {"2.0 clips both ways",
       fx::gain::kModule,
       mono(2.0),
       1,
       16,
       {20000, -20000, 100, -3, 0, -32768},
       {32767, -32767, 200, -6, 0, -32767}},
      {"0.5 truncates toward zero",
       fx::gain::kModule,
       mono(0.5),
       1,
       16,
       {3, -3, 32767, -32768, 1, -1},
       {1, -1, 16383, -16384, 0, 0}},
      {"5.0", fx::gain::kModule, mono(5.0), 1, 16, {6553, 6554, -6553, -6554}, {32765, 32767, -32765, -32767}},
      {"8-bit 2.0, narrowed without wrapping",
       fx::gain::kModule,
       mono(2.0),
       1,
       8,
       {200, 60, 130, 127, 128, 0, 255},
       {255, 0, 132, 126, 128, 0, 255}},
      {"8-bit 0.5: narrowing floors", fx::gain::kModule, mono(0.5), 1, 8, {129, 127, 255, 0}, {128, 127, 191, 64}},
      {"stereo, a gain per channel",
       fx::gain::kModule,
       gain(2.0, 0.5),
       2,
       16,
       {1000, 1000, -7, -7},
       {2000, 500, -14, -3}},
      {"stereo, both 1.0: only the right -32768 changes",
       fx::gain::kModule,
       gain(1.0, 1.0),
       2,
       16,
       {-32768, -32768, 5, 5},
       {-32768, -32767, 5, 5}},
      {"stereo, the right gain alone",
       fx::gain::kModule,
       gain(1.0, 3.0),
       2,
       16,
       {-32768, 100, 30000, -100},
       {-32768, 300, 30000, -300}},
      {"8-bit stereo, the left gain alone",
       fx::gain::kModule,
       gain(0.0, 1.0),
       2,
       8,
       {255, 255, 0, 0},
       {128, 255, 128, 0}},
  });
}

// Takes the two parameter fields by reference and the values by copy. The whole table is built
// before its first row runs, so the fields must be written inside the returned function; writing
// them at once would leave every row with the last row's choice. The referenced fields must
// outlive the table, as module globals do.
auto channels(int16_t& left, int16_t& right, int16_t l, int16_t r) {
  return [&left, &right, l, r] {
    left = l;
    right = r;
  };
}

// In 8 bits, 0 widens to -32768 and its negation saturates at 32767, which narrows to 255. 1
// widens to -32512 and also ends at 255, so inverting twice does not restore a 0. 200 widens to
// 18432, and -18432 >> 8 is -72, giving 56.
TEST(SampleWise, Invert) {
  auto& p = fx::invert::params;
  RunTable({
      {"8-bit",
       fx::invert::kModule,
       channels(p.fLeft, p.fRight, 1, 1),
       1,
       8,
       {0, 128, 255, 1, 127},
       {255, 128, 1, 255, 129}},
      {"16-bit: -32768 becomes +32767",
       fx::invert::kModule,
       channels(p.fLeft, p.fRight, 1, 1),
       1,
       16,
       {-32768, 32767, 0, 5},
       {32767, -32767, 0, -5}},
      {"stereo, both", fx::invert::kModule, channels(p.fLeft, p.fRight, 1, 1), 2, 16, {100, -200}, {-100, 200}},
      {"stereo, left", fx::invert::kModule, channels(p.fLeft, p.fRight, 1, 0), 2, 16, {100, -200}, {-100, -200}},
      {"stereo, right", fx::invert::kModule, channels(p.fLeft, p.fRight, 0, 1), 2, 16, {100, -200}, {100, 200}},
      {"8-bit stereo, right",
       fx::invert::kModule,
       channels(p.fLeft, p.fRight, 0, 1),
       2,
       8,
       {0, 0, 200, 200},
       {0, 255, 200, 56}},
  });
}

// The offset is a fraction of full scale, followed by the left and right channel choice. It scales
// by 32767 and truncates: 0.25 gives 8191.75, so 8191 is added.
auto offset(double o, int16_t l, int16_t r) {
  return [=] { fx::biasfix::params = {o, l, r}; };
}

// The sum saturates after the offset is truncated: 20000 + 16383 = 36383 becomes 32767. For 8-bit
// 0, -32768 + 16383 = -16385, and the shift by 8 rounds down to -65, giving 63. The value 128
// rises to 16383, shifts to 63 and gives 191.
TEST(SampleWise, DcOffset) {
  RunTable({
      {"1.0 saturates", fx::biasfix::kModule, offset(1.0, 1, 1), 1, 16, {100, -32768, 0}, {32767, -1, 32767}},
      {"-1.0 saturates", fx::biasfix::kModule, offset(-1.0, 1, 1), 1, 16, {-100, 32767, 0}, {-32767, 0, -32767}},
      {"0.5 is 16383 (truncated)",
       fx::biasfix::kModule,
       offset(0.5, 1, 1),
       1,
       16,
       {0, -16383, 20000},
       {16383, 0, 32767}},
      {"-0.5 is -16383 (toward zero)", fx::biasfix::kModule, offset(-0.5, 1, 1), 1, 16, {0, 16383}, {-16383, 0}},
      {"8-bit 0.5", fx::biasfix::kModule, offset(0.5, 1, 1), 1, 8, {128, 0, 255}, {191, 63, 255}},
      {"stereo, right", fx::biasfix::kModule, offset(0.25, 0, 1), 2, 16, {0, 0, -8191, -8191}, {0, 8191, -8191, 0}},
  });
}

// The threshold is a fraction too, but 1.0 stands for 32768, not 32767; that is why -32768 alone
// survives it.
auto threshold(double t, int16_t l, int16_t r) {
  return [=] { fx::husher::params = {t, l, r}; };
}

// A sample whose magnitude is below the threshold becomes silence; one equal to it stays. In 8
// bits at 0.25, 160 and 96 widen to 8192 and -8192 and are kept, while 159 and 97 widen to 7936
// and -7936 and become 128.
TEST(SampleWise, NoiseGate) {
  RunTable({
      {"0.25 is 8192",
       fx::husher::kModule,
       threshold(0.25, 1, 1),
       1,
       16,
       {8191, -8191, 8192, -8192, 0},
       {0, 0, 8192, -8192, 0}},
      {"0.0 changes nothing", fx::husher::kModule, threshold(0.0, 1, 1), 1, 16, {1, -1, 0, -32768}, {1, -1, 0, -32768}},
      {"1.0 silences all but -32768",
       fx::husher::kModule,
       threshold(1.0, 1, 1),
       1,
       16,
       {32767, -32767, -32768, 5},
       {0, 0, -32768, 0}},
      {"8-bit", fx::husher::kModule, threshold(0.25, 1, 1), 1, 8, {160, 159, 96, 97, 0}, {160, 128, 96, 128, 0}},
      {"stereo, left",
       fx::husher::kModule,
       threshold(0.5, 1, 0),
       2,
       16,
       {100, 100, 20000, 20000},
       {0, 100, 20000, 20000}},
  });
}

// Silence depends on the sample size: 0 in 16 bits, 128 in 8 bits. A channel that is not chosen
// must pass through unchanged beside the cleared one.
TEST(SampleWise, ClearAndSwap) {
  auto& p = fx::clear::params;
  // Swap has no parameters to set, but RunTable calls the setter regardless, and calling an empty
  // std::function would throw.
  auto none = [] {};
  RunTable({
      {"clear 16-bit mono",
       fx::clear::kModule,
       channels(p.fLeft, p.fRight, 1, 1),
       1,
       16,
       {5, -5, 32767, -32768},
       {0, 0, 0, 0}},
      {"clear 8-bit mono", fx::clear::kModule, channels(p.fLeft, p.fRight, 1, 1), 1, 8, {5, 250, 0}, {128, 128, 128}},
      {"clear stereo, both",
       fx::clear::kModule,
       channels(p.fLeft, p.fRight, 1, 1),
       2,
       8,
       {1, 2, 3, 4},
       {128, 128, 128, 128}},
      {"clear stereo, left", fx::clear::kModule, channels(p.fLeft, p.fRight, 1, 0), 2, 16, {1, 2, 3, 4}, {0, 2, 0, 4}},
      {"clear 8-bit stereo, right",
       fx::clear::kModule,
       channels(p.fLeft, p.fRight, 0, 1),
       2,
       8,
       {1, 2, 3, 4},
       {1, 128, 3, 128}},
      {"swap 16-bit", fx::swap::kModule, none, 2, 16, {1, -2, 32767, -32768, 0, 7}, {-2, 1, -32768, 32767, 7, 0}},
      {"swap 8-bit", fx::swap::kModule, none, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}},
  });
}

// Clearing every channel writes silence without reading, and still reports chunk by chunk.
TEST(SampleWise, ClearingEveryChannelReadsNothing) {
  // Declared before the recorder, so it is set up first and destroyed last.
  kv::test::ScopedWindowManager windows;
  fx::clear::params = {1, 1};
  TestClip clip(8000, 1, 16, Repeat(1000, 1000));
  ProgressRecorder progress;
  // 200 bytes hold 100 frames of 16-bit mono, so 500 frames take five chunks. The reports are an
  // opening 0, one per chunk in steps of 20, and a closing 100.
  ASSERT_EQ(RunModule(fx::clear::kModule, clip.edit, 100, 500, 200, progress.Notify()), EFFERR_OK);
  EXPECT_EQ(clip.fake->reads, 0);
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 20, 40, 60, 80, 100, 100}));
  const std::vector<int> samples = clip.Samples();
  std::vector<int> expected = Repeat(1000, 1000);
  // Start 100 with length 500 clears samples 100 to 599; the neighbours on both sides must keep
  // their 1000.
  std::fill(expected.begin() + 100, expected.begin() + 600, 0);
  EXPECT_EQ(samples, expected);
}

// Both ways in must refuse: PREPARE on its own, which leaves the buffer size alone when it fails,
// and a run of the module, which leaves the samples alone.
TEST(SampleWise, SwapRefusesMono) {
  TestClip clip(8000, 1, 16, {1, 2, 3});
  LONG cb = 65536;
  EXPECT_EQ(fx::swap::kModule.prepare(clip.edit, 0, 3, &cb, nullptr), EFFERR_LAYOUT);
  EXPECT_EQ(cb, 65536);
  EXPECT_EQ(RunModule(fx::swap::kModule, clip.edit, 0, 3, 1000), EFFERR_LAYOUT);
  EXPECT_EQ(clip.Samples(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
