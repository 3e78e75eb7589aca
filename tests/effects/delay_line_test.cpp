// Reverb and digital delay: their sizing of the work buffer, their frame routines on impulses
// computed by hand, the tail past the selection, with their parameters set directly.
#include <gtest/gtest.h>

#include "effects/delay/delay.h"
#include "effects/reverb/reverb.h"
#include "tests/effects/module_support.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

// A reverb as the dialog left it: taps in seconds, input and output gains.
void SetReverb(std::array<double, 3> taps, std::array<double, 3> in, std::array<double, 3> out, int16_t left = 1,
               int16_t right = 1) {
  REVERBPARAMS& p = fx::reverb::params;
  for (int i = 0; i < 3; ++i) {
    p.dTapSecs[i] = taps[i];
    p.dInGain[i] = in[i];
    p.dOutGain[i] = out[i];
  }
  p.fLeft = left;
  p.fRight = right;
}

// PREPARE's work after its dialog, then START (with the buffer PREPARE left, or one of `cbRun`
// bytes): the samples of the clip afterwards.
std::vector<int> Reverbed(int rate, int channels, int bits, const std::vector<int>& input, LONG start, LONG length,
                          LONG cbRun = 0) {
  TestClip clip(rate, channels, bits, input);
  LONG cb = 262144;
  EXPECT_EQ(fx::reverb::Derive(rate, static_cast<WORD>(channels * bits / 8), &cb), EFFERR_OK);
  EXPECT_EQ(RunModule(fx::reverb::kModule, clip.edit, start, length, cbRun ? cbRun : cb), EFFERR_OK);
  return clip.Samples();
}

TEST(Reverb, DefaultsAndTheBuffer) {
  fx::reverb::params = fx::reverb::Defaults(true);
  LONG cb = 262144;
  ASSERT_EQ(fx::reverb::Derive(22050, 4, &cb), EFFERR_OK);
  const fx::reverb::Taps taps = fx::reverb::CurrentTaps();
  EXPECT_EQ(taps.frames[0], 1102);
  EXPECT_EQ(taps.frames[1], 882);
  EXPECT_EQ(taps.frames[2], 661);
  EXPECT_EQ(taps.lineFrames, 1103);
  EXPECT_EQ(cb, 4412 + 32768);
  // The gains used are the dialog's with their sign inverted.
  EXPECT_EQ(fx::reverb::params.dInGain[0], -0.3);
  EXPECT_EQ(fx::reverb::params.dOutGain[2], -0.1);

  struct Case {
    LONG buffer, expected, size;
  };
  for (const Case& c : {Case{4412 + 4096, EFFERR_OK, 4412 + 4096}, Case{4412 + 4095, EFFERR_NOMEMORY, 4412 + 4095},
                        Case{4412 + 40000, EFFERR_OK, 4412 + 32768}}) {
    fx::reverb::params = fx::reverb::Defaults(true);
    LONG size = c.buffer;
    EXPECT_EQ(fx::reverb::Derive(22050, 4, &size), c.expected);
    EXPECT_EQ(size, c.size);
  }
}

TEST(Reverb, TapsFromTheExpertDialogStayInsideTheLine) {
  struct Case {
    const char* what;
    double taps[3];
    LONG expected, lineFrames;
  };
  const Case cases[] = {
      {"a negative tap is no delay", {-1.0, 0.01, 0.0}, EFFERR_OK, 81},
      {"taps of 0 make a line of one frame", {0.0, 0.0, 0.0}, EFFERR_OK, 1},
      {"a tap beyond any buffer", {50000.0, 0.0, 0.0}, EFFERR_NOMEMORY, 0},
      {"a tap beyond 32 bits", {1e300, 0.0, 0.0}, EFFERR_NOMEMORY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetReverb({c.taps[0], c.taps[1], c.taps[2]}, {0, 0, 0}, {0, 0, 0});
    LONG cb = 262144;
    EXPECT_EQ(fx::reverb::Derive(8000, 4, &cb), c.expected);
    if (c.expected == EFFERR_OK) {
      EXPECT_EQ(fx::reverb::CurrentTaps().lineFrames, c.lineFrames);
    }
  }
}

TEST(Reverb, AnImpulseEchoesInvertedAndSmoothed) {
  // Output gain 0.3 on tap 0 alone: -300, -600, -300 around t0 = 1102 frames after the impulse.
  SetReverb({0.05, 0.04, 0.03}, {0, 0, 0}, {0.3, 0, 0}, 0, 0);
  std::vector<int> input = Repeat(0, 2000);
  input[0] = 4000;
  std::vector<int> expected = input;
  expected[1101] = -300;
  expected[1102] = -600;
  expected[1103] = -300;
  // The selection of 1500 frames with its tail of 1103 reaches past the end: the stream grows.
  expected.resize(1500 + 1103, 0);
  EXPECT_EQ(Reverbed(22050, 1, 16, input, 0, 1500, 4412 + 32768), expected);
}

TEST(Reverb, FeedbackAndSmoothingByHand) {
  // 100 frames a second: tap 0 is 2 frames, the line 3 frames; taps 1 and 2 have no gain. The
  // selection is 5 frames; its tail of 3 frames is read from the stream, which holds them.
  const std::vector<int> expected = {4000, -500, -937, -257, 328, 140, -67, -67, 0, 0};
  std::vector<int> input = Repeat(0, 10);
  input[0] = 4000;
  for (LONG cb : {LONG{0}, LONG{3 * 2 + 2}}) {  // the buffer PREPARE left; a chunk of one frame
    SCOPED_TRACE(cb);
    SetReverb({0.02, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0});
    EXPECT_EQ(Reverbed(100, 1, 16, input, 0, 5, cb), expected);
  }
  // 8-bit: each stage narrowed again (narrowing floors); the tail runs 2 frames past the stream.
  SetReverb({0.02, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0});
  EXPECT_EQ(Reverbed(100, 1, 8, {200, 128, 128, 128}, 0, 3), (std::vector<int>{200, 119, 111, 123, 134, 131}));
}

TEST(Reverb, ChannelsAndGainsOfZero) {
  // Every gain 0: the output is the dry input, but -32768 clips; the tail is silence.
  SetReverb({0.05, 0.04, 0.03}, {0, 0, 0}, {0, 0, 0});
  std::vector<int> input = {-32768, 5, 32767, -32768};
  std::vector<int> expected = {-32767, 5, 32767, -32767};
  expected.resize(4 + 401, 0);
  EXPECT_EQ(Reverbed(8000, 1, 16, input, 0, 4), expected);
  // A selection of nothing rewrites the line's length of frames unchanged (the line is silent).
  SetReverb({0.001, 0.001, 0.001}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5});
  EXPECT_EQ(Reverbed(8000, 1, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 0),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // 8-bit stereo, left only: the right samples stay bit for bit, and the tail is silence on both.
  SetReverb({0.001, 0.001, 0.001}, {0.3, 0.2, 0.1}, {0.3, 0.2, 0.1}, 1, 0);
  std::vector<int> stereo;
  for (int i = 0; i < 20; ++i) stereo.insert(stereo.end(), {(i * 37) % 256, (i * 53) % 256});
  const std::vector<int> result = Reverbed(8000, 2, 8, stereo, 0, 20);
  ASSERT_EQ(result.size(), stereo.size() + 2 * 9);
  bool leftChanged = false;
  for (size_t i = 0; i < stereo.size(); i += 2) {
    EXPECT_EQ(result[i + 1], stereo[i + 1]) << "frame " << i / 2;
    leftChanged |= result[i] != stereo[i];
  }
  EXPECT_TRUE(leftChanged);
  for (size_t i = stereo.size() + 1; i < result.size(); i += 2) EXPECT_EQ(result[i], 128);
}

}  // namespace

namespace {

// A delay as the dialog left it.
std::vector<int> Delayed(int rate, int channels, int bits, const std::vector<int>& input, LONG start, LONG length,
                         double seconds, double mix, int16_t left = 1, int16_t right = 1, LONG cbRun = 0) {
  fx::delay::params = {seconds, mix, left, right};
  TestClip clip(rate, channels, bits, input);
  LONG cb = 262144;
  EXPECT_EQ(fx::delay::Derive(rate, static_cast<WORD>(channels * bits / 8), &cb), EFFERR_OK);
  EXPECT_EQ(RunModule(fx::delay::kModule, clip.edit, start, length, cbRun ? cbRun : cb), EFFERR_OK);
  return clip.Samples();
}

TEST(Delay, DefaultsAndTheBuffer) {
  fx::delay::params = fx::delay::Defaults(false);
  EXPECT_EQ(fx::delay::params.dDelaySecs, 0.05);
  EXPECT_EQ(fx::delay::params.dMix, 0.04);
  LONG cb = 262144;
  ASSERT_EQ(fx::delay::Derive(22050, 2, &cb), EFFERR_OK);
  EXPECT_EQ(fx::delay::CurrentDelay(), 1102);
  EXPECT_EQ(cb, 2204 + 32768);
  EXPECT_EQ(fx::delay::params.dMix, -0.04);
  // A long delay on 16-bit stereo with a small buffer cannot hold its line.
  fx::delay::params = {1.0, 0.5, 1, 1};
  cb = 32768;
  EXPECT_EQ(fx::delay::Derive(44100, 4, &cb), EFFERR_NOMEMORY);
  EXPECT_EQ(cb, 32768);
  // No rate: no frame of delay.
  fx::delay::params = {1.0, 0.5, 1, 1};
  EXPECT_EQ(fx::delay::Derive(0, 4, &cb), EFFERR_LAYOUT);
}

TEST(Delay, EchoesOfAnImpulse) {
  // 1000 frames a second, 0.05 s: D = 50. The echoes: -0.5 of the line, the line fed back at 0.3.
  std::vector<int> input = Repeat(0, 150);
  input[0] = 999;
  std::vector<int> expected = Repeat(0, 170);  // the tail runs 20 frames past the stream
  expected[0] = 999;
  expected[50] = -499;   // -0.5 x 999, truncated
  expected[100] = -149;  // the line holds 299 after the first pass
  expected[150] = -44;   // then 89
  EXPECT_EQ(Delayed(1000, 1, 16, input, 0, 120, 0.05, 0.5), expected);
  // In chunks of one frame, the same.
  EXPECT_EQ(Delayed(1000, 1, 16, input, 0, 120, 0.05, 0.5, 1, 1, 50 * 2 + 2), expected);
}

TEST(Delay, TheTailIsOneDelayLong) {
  // An impulse in the last frame of the selection echoes in the last frame of the tail only.
  std::vector<int> input = Repeat(0, 300);
  input[99] = 1000;
  std::vector<int> expected = input;
  expected[149] = -500;
  EXPECT_EQ(Delayed(1000, 1, 16, input, 0, 100, 0.05, 0.5), expected);
}

TEST(Delay, LevelsChannelsAndWidths) {
  // No mix: the output is the input (but -32768 clips), while the line still fills.
  EXPECT_EQ(Delayed(1000, 1, 16, {-32768, 7, -32768}, 0, 3, 0.05, 0.0),
            (std::vector<int>{-32767, 7, -32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,      0, 0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 8-bit: 228 is 25600; the echo -12800 and the line 7680 are whole 8-bit steps.
  std::vector<int> input8 = Repeat(128, 101);
  input8[0] = 228;
  std::vector<int> expected8 = input8;
  expected8[50] = 78;    // -12800
  expected8[100] = 113;  // -0.5 x 7680 = -3840
  EXPECT_EQ(Delayed(1000, 1, 8, input8, 0, 101, 0.05, 0.5), [&] {
    std::vector<int> e = expected8;
    e.resize(151, 128);
    e[150] = 128 + (-1152 >> 8);  // the line 2304 (30% of 7680): -1152 narrowed
    return e;
  }());
  // Stereo, the right channel alone: the left samples stay bit for bit.
  std::vector<int> stereo = Repeat(0, 2 * 60);
  stereo[0] = -32768;
  stereo[1] = 1000;
  std::vector<int> result = Delayed(1000, 2, 16, stereo, 0, 60, 0.05, 0.5, 0, 1);
  ASSERT_EQ(result.size(), 2u * 110);
  EXPECT_EQ(result[0], -32768);
  EXPECT_EQ(result[1], 1000);
  EXPECT_EQ(result[2 * 50], 0);
  EXPECT_EQ(result[2 * 50 + 1], -500);
}

}  // namespace
