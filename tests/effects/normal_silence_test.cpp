// Normalize and insert silence, with their parameters set directly.
#include <gtest/gtest.h>

#include "effects/normal/normal.h"
#include "effects/silence/silence.h"
#include "platform/testsupport/user_seam.h"
#include "tests/effects/module_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

// Sets the module's shared parameters, then runs it over the whole clip. The buffer holds just
// four frames, so longer inputs take several chunks: nine mono frames need three. The peak must
// therefore be carried from chunk to chunk before any scaling starts.
std::vector<int> Normalized(int channels, int bits, const std::vector<int>& input, int16_t left = 1,
                            int16_t right = 1) {
  fx::normal::params = {left, right};
  TestClip clip(8000, channels, bits, input);
  const LONG frames = static_cast<LONG>(input.size()) / channels;
  EXPECT_EQ(RunModule(fx::normal::kModule, clip.edit, 0, frames, 4 * channels * bits / 8), EFFERR_OK);
  return clip.Samples();
}

TEST(Normalize, ScalesThePeakToFullScale) {
  struct Case {
    const char* what;
    int channels, bits;
    int16_t left, right;
    std::vector<int> input, expected;
  };
  // The gain is 32767 divided by the peak, and products are cut toward zero: with a peak of 20000,
  // 10000 becomes 16383.5 and is stored as 16383. 8-bit samples are widened first: 160 is (160 -
  // 128) * 256 = 8192, the gain is about 3.9999, and 144, widened to 4096, becomes 16383, which
  // narrows to 63 + 128 = 191.
  const Case cases[] = {
      {"silence stays silent", 1, 16, 1, 1, Repeat(0, 9), Repeat(0, 9)},
      {"a peak of -20000: 1.63835 in single precision",
       1,
       16,
       1,
       1,
       {-20000, 10000, 1, -1, 20000, 0},
       {-32767, 16383, 1, -1, 32767, 0}},
      {"a lone 1", 1, 16, 1, 1, {0, 0, 1, 0, 0}, {0, 0, 32767, 0, 0}},
      {"a peak of 3 reaches 32766 (single precision)", 1, 16, 1, 1, {3, -3, 1}, {32766, -32766, 10922}},
      {"8-bit: the widened peak", 1, 8, 1, 1, {160, 96, 128, 144}, {255, 0, 128, 191}},
      // 32767 / 16000 and 32767 / 2000 round down in single precision: their peaks reach 32766.
      {"stereo, both: one gain for both", 2, 16, 1, 1, {1000, 16000, -500, 0}, {2047, 32766, -1023, 0}},
      {"stereo, left: a loud right neither sets the gain nor changes",
       2,
       16,
       1,
       0,
       {1000, 30000, -2000, -32768},
       {16383, 30000, -32766, -32768}},
      {"stereo, right", 2, 16, 0, 1, {30000, 1000, 20000, -2000}, {30000, 16383, 20000, -32766}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Normalized(c.channels, c.bits, c.input, c.left, c.right), c.expected);
  }
  EXPECT_FLOAT_EQ(static_cast<float>(fx::normal::GainForPeak(20000)), 1.63835f);
}

// The 8-byte buffer holds four 16-bit mono frames, so eight frames make two chunks. Each pass
// reports 50 and 100 for them between an opening 0 and a closing 100, hence the doubled 100. With
// length 0 just the opening and closing reports remain, for both passes.
TEST(Normalize, TwoPassesTwoReportSequences) {
  kv::test::ScopedWindowManager windows;
  struct Case {
    LONG length;
    std::vector<std::pair<std::string, int>> reports;
  };
  const Case cases[] = {
      {0, {{"Finding peak...", 0}, {"Finding peak...", 100}, {"Normalizing...", 0}, {"Normalizing...", 100}}},
      {8,
       {{"Finding peak...", 0},
        {"Finding peak...", 50},
        {"Finding peak...", 100},
        {"Finding peak...", 100},
        {"Normalizing...", 0},
        {"Normalizing...", 50},
        {"Normalizing...", 100},
        {"Normalizing...", 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    fx::normal::params = {1, 1};
    TestClip clip(8000, 1, 16, {100, 200, 300, 400, 500, 600, 700, 800});
    ProgressRecorder progress;
    ASSERT_EQ(RunModule(fx::normal::kModule, clip.edit, 0, c.length, 8, progress.Notify()), EFFERR_OK);
    std::vector<std::pair<std::string, int>> reports;
    for (const Report& r : progress.reports) reports.emplace_back(r.text, r.percent);
    EXPECT_EQ(reports, c.reports);
  }
}

TEST(Normalize, ACancelledPeakPassChangesNothing) {
  kv::test::ScopedWindowManager windows;
  fx::normal::params = {1, 1};
  TestClip clip(8000, 1, 16, {100, 200, 300, 400});
  ProgressRecorder progress;
  // Cancels at the first report. The peak pass still sends its closing 100, and the two
  // percentages in all show that the second pass did not begin.
  progress.cancelAt = 0;
  EXPECT_EQ(RunModule(fx::normal::kModule, clip.edit, 0, 4, 4, progress.Notify()), EFFERR_CANCELLED);
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 100}));
  EXPECT_EQ(clip.Samples(), (std::vector<int>{100, 200, 300, 400}));
}

struct Inserted {
  LONG result;
  std::vector<int> samples;
};

// Hands back the result code instead of checking it, so that tests of refused durations can use it
// too. The length passed is 0, as the insertion needs just a position.
Inserted Insert(LONG milliseconds, int rate, int channels, int bits, const std::vector<int>& input, LONG at,
                LONG cbBuffer = 16384) {
  fx::silence::params = {milliseconds};
  TestClip clip(rate, channels, bits, input);
  const LONG result = RunModule(fx::silence::kModule, clip.edit, at, 0, cbBuffer);
  return {result, clip.Samples()};
}

TEST(InsertSilence, FramesOfTheDurationAtThePosition) {
  // Frames are milliseconds * rate / 1000, rounded down: 1 ms at 22050 is 22.05, so 22. Negative
  // durations give 0. The largest duration gives about 94.7 billion frames, which needs 64 bits.
  EXPECT_EQ(fx::silence::FramesOf(1000, 22050), 22050);
  EXPECT_EQ(fx::silence::FramesOf(1, 22050), 22);
  EXPECT_EQ(fx::silence::FramesOf(-5, 22050), 0);
  EXPECT_EQ(fx::silence::FramesOf(INT32_MAX, 44100), int64_t{INT32_MAX} * 44100 / 1000);

  struct Case {
    const char* what;
    LONG milliseconds;
    int rate, channels, bits;
    std::vector<int> input;
    LONG at;
    std::vector<int> expected;
  };
  // Counts are in frames and tables in samples: 3 ms at 1000 is three frames, so six zeros in
  // stereo. 8-bit silence is 128, not 0. At a rate of 999, 1 ms is 0.999 of a frame and rounds
  // down to none.
  const Case cases[] = {
      {"16-bit mono in the middle", 2, 1000, 1, 16, {1, 2, 3}, 1, {1, 0, 0, 2, 3}},
      {"8-bit stereo at the start", 1, 2000, 2, 8, {1, 2, 3, 4}, 0, {128, 128, 128, 128, 1, 2, 3, 4}},
      {"16-bit stereo at the end: appended", 3, 1000, 2, 16, {-1, -2}, 1, {-1, -2, 0, 0, 0, 0, 0, 0}},
      {"too short for a frame: nothing", 1, 999, 1, 16, {5, 6}, 1, {5, 6}},
      {"zero: nothing", 0, 8000, 1, 8, {5, 6}, 1, {5, 6}},
      {"negative: nothing", -20, 8000, 1, 8, {5, 6}, 1, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Inserted r = Insert(c.milliseconds, c.rate, c.channels, c.bits, c.input, c.at);
    EXPECT_EQ(r.result, EFFERR_OK);
    EXPECT_EQ(r.samples, c.expected);
  }
  // Many chunks of silence: 1000 ms at 22050 frames a second through a 1000-byte buffer.
  const Inserted r = Insert(1000, 22050, 1, 16, {7, 8}, 1, 1000);
  // The 22050 new frames plus the two of the input. As 7 and 8 are not zero, the count of zeros
  // below is exactly the silence inserted.
  ASSERT_EQ(r.samples.size(), 22052u);
  EXPECT_EQ(r.samples.front(), 7);
  EXPECT_EQ(r.samples.back(), 8);
  EXPECT_EQ(std::count(r.samples.begin(), r.samples.end(), 0), 22050);
}

// Even the shorter duration, 100000000 ms at 44100, is 4.41 billion frames, more than a 32-bit
// LONG can count. The module must answer with an error and leave the clip as it was, not insert a
// wrapped-around length.
TEST(InsertSilence, AHugeDurationIsRefusedWithoutOverflow) {
  for (LONG milliseconds : {INT32_MAX, LONG{100000000}}) {
    SCOPED_TRACE(milliseconds);
    const Inserted r = Insert(milliseconds, 44100, 2, 16, {1, 2}, 0);
    EXPECT_EQ(r.result, EFFERR_WRITE);
    EXPECT_EQ(r.samples, (std::vector<int>{1, 2}));
  }
}

// A duration of 0 succeeds with just the opening and closing reports and leaves the clip
// unchanged.
TEST(InsertSilence, NothingOpenedForNoDuration) {
  kv::test::ScopedWindowManager windows;
  fx::silence::params = {0};
  TestClip clip(8000, 1, 16, {1});
  ProgressRecorder progress;
  EXPECT_EQ(RunModule(fx::silence::kModule, clip.edit, 0, 0, 16384, progress.Notify()), EFFERR_OK);
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 100}));
  EXPECT_EQ(clip.Samples(), (std::vector<int>{1}));
}

}  // namespace
