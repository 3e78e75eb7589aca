// The effects that mix in the clipboard's audio (crossfade, mix loop, paste mix) with an empty,
// a shorter and a longer clipboard stream, with their parameters set directly.
#include <gtest/gtest.h>

#include "effects/crossfade/crossfade.h"
#include "effects/overdub/overdub.h"
#include "effects/reprise/reprise.h"
#include "platform/testsupport/user_seam.h"
#include "tests/effects/module_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;
namespace fx = kv::effects;

struct Mixed {
  LONG result;
  std::vector<int> samples;
};

// The module over a clip, with `clipboard` (samples of the same format; none: an empty clipboard)
// on the AVI clipboard.
Mixed Mix(const fx::EffectModule& module, int channels, int bits, const std::vector<int>& clip,
          const std::vector<int>* clipboard, LONG start, LONG length, LONG cbBuffer = 32768) {
  TestClip target(8000, channels, bits, clip);
  Ref<IAVIStream> audio(clipboard ? FakeStream::Pcm(8000, channels, bits, PcmBytes(bits, *clipboard)) : nullptr);
  ClipboardHolding holding(audio.get());
  const LONG result = RunModule(module, target.edit, start, length, cbBuffer);
  return {result, target.Samples()};
}

std::vector<int> Joined(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Crossfade, TheOverlapByFadeType) {
  struct Case {
    int16_t type;
    std::vector<int> expected;
  };
  const std::vector<int> clipboard = Repeat(2000, 4);
  for (const Case& c : {Case{FADE_LINEAR, {1000, 1250, 1500, 1750}}, Case{FADE_CONCAVE, {1000, 687, 750, 1187}},
                        Case{FADE_CONVEX, {1000, 1598, 1789, 1914}}, Case{7, {1000, 1000, 1000, 1000}}}) {
    SCOPED_TRACE(c.type);
    fx::crossfade::params = {c.type};
    // The selection is the whole overlap; audio after it is dropped, replaced by nothing more.
    const Mixed m = Mix(fx::crossfade::kModule, 1, 16, Joined({{5}, Repeat(1000, 4), {9, 9}}), &clipboard, 1, 4);
    EXPECT_EQ(m.result, EFFERR_OK);
    EXPECT_EQ(m.samples, Joined({{5}, c.expected}));
  }
}

TEST(Crossfade, ShorterLongerAndEmptyClipboards) {
  fx::crossfade::params = {FADE_LINEAR};
  const std::vector<int> clip = Joined({{7, 7}, Repeat(1000, 8), {3, 3, 3}});
  // Longer: the crossfade over the selection, then the rest of the clipboard; the clip's audio
  // after the selection is gone and the new length is lStart + Lc.
  const std::vector<int> longer = Joined({Repeat(2000, 4), {-1, -2, -3}});
  Mixed m = Mix(fx::crossfade::kModule, 1, 16, clip, &longer, 2, 4);
  EXPECT_EQ(m.result, EFFERR_OK);
  EXPECT_EQ(m.samples, Joined({{7, 7, 1000, 1250, 1500, 1750, -1, -2, -3}}));
  // Shorter: the crossfade covers only the clipboard's frames; everything after is removed.
  const std::vector<int> shorter = Repeat(2000, 2);
  m = Mix(fx::crossfade::kModule, 1, 16, clip, &shorter, 2, 8);
  EXPECT_EQ(m.samples, (std::vector<int>{7, 7, 1000, 1500}));
  // 8-bit stereo in chunks of two frames (halves of one): 192 is 16384 and 0 is -32768.
  const std::vector<int> low = Repeat(0, 10);
  m = Mix(fx::crossfade::kModule, 2, 8, Repeat(192, 8), &low, 0, 4, 8);
  EXPECT_EQ(m.samples, Joined({{192, 192, 144, 144, 96, 96, 48, 48}, Repeat(0, 2)}));
  // Empty: nothing on the clipboard, or a stream without a frame.
  m = Mix(fx::crossfade::kModule, 1, 16, clip, nullptr, 2, 4);
  EXPECT_EQ(m.result, EFFERR_NOCLIPBOARD);
  EXPECT_EQ(m.samples, clip);
  const std::vector<int> none;
  m = Mix(fx::crossfade::kModule, 1, 16, clip, &none, 2, 4);
  EXPECT_EQ(m.result, EFFERR_NOCLIPBOARD);
  EXPECT_EQ(m.samples, clip);
}

TEST(Crossfade, ClipboardAudioOfAnotherFormatIsConvertedFirst) {
  kv::test::ScopedWindowManager windows;
  fx::crossfade::params = {FADE_LINEAR};
  TestClip target(8000, 2, 16, Repeat(1000, 2 * 4));
  // 8-bit mono 136 widens to 2048 on both channels.
  Ref<IAVIStream> audio(FakeStream::Pcm(8000, 1, 8, PcmBytes(8, Repeat(136, 4))));
  ClipboardHolding holding(audio.get());
  ProgressRecorder progress;
  ASSERT_EQ(RunModule(fx::crossfade::kModule, target.edit, 0, 4, 32768, progress.Notify()), EFFERR_OK);
  EXPECT_EQ(target.Samples(), (std::vector<int>{1000, 1000, 1262, 1262, 1524, 1524, 1786, 1786}));
  ASSERT_GE(progress.reports.size(), 4u);
  EXPECT_EQ(progress.reports.front().text, "Applying crossfade...");
  EXPECT_EQ(progress.reports[1].text, "Converting stream...");
  EXPECT_EQ(progress.reports.back().text, "Applying crossfade...");
  // No clipboard: the reports 0 and 100 alone.
  AVIClearClipboard();
  ProgressRecorder empty;
  EXPECT_EQ(RunModule(fx::crossfade::kModule, target.edit, 0, 4, 32768, empty.Notify()), EFFERR_NOCLIPBOARD);
  EXPECT_EQ(empty.Percents(), (std::vector<int>{0, 100}));
}

TEST(MixLoop, TheGainFallsOncePerPortion) {
  struct Case {
    const char* what;
    double decay;
    std::vector<int> clipboard;
    LONG length, buffer;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Half a buffer is 100 frames: the clip of 10 frames is one portion a pass.
      {"shorter than half a buffer", 0.5, Repeat(1000, 10), 30, 400,
       Joined({Repeat(500, 10), Repeat(250, 10), Repeat(125, 10)})},
      // 150 frames: portions of 100 and 50, each at its own gain, also within one pass.
      {"longer than half a buffer", 0.5, Repeat(1000, 150), 300, 400,
       Joined({Repeat(500, 100), Repeat(250, 50), Repeat(125, 100), Repeat(62, 50)})},
      {"decay 0 mixes nothing", 0.0, Repeat(30000, 10), 30, 400, Repeat(0, 30)},
      {"negative samples truncate toward zero", 0.5, Repeat(-3, 2), 4, 400, {-1, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::reprise::params = {c.decay, 1, 1};
    const Mixed m = Mix(fx::reprise::kModule, 1, 16, Repeat(0, static_cast<size_t>(c.length) + 5), &c.clipboard, 0,
                        c.length, c.buffer);
    EXPECT_EQ(m.result, EFFERR_OK);
    EXPECT_EQ(m.samples, Joined({c.expected, Repeat(0, 5)}));
  }
  // Mixed in with saturation, 8-bit narrowed and widened before the sum; stereo channels by flag.
  fx::reprise::params = {0.5, 1, 1};
  const std::vector<int> loud = {228, 28};
  Mixed m = Mix(fx::reprise::kModule, 1, 8, {255, 0, 128}, &loud, 0, 2, 400);
  EXPECT_EQ(m.samples, (std::vector<int>{255, 0, 128}));
  const std::vector<int> quiet = {228};
  m = Mix(fx::reprise::kModule, 1, 8, {128, 128}, &quiet, 0, 2, 400);
  EXPECT_EQ(m.samples, (std::vector<int>{178, 153}));  // 12800, then 6400
  fx::reprise::params = {1.0, 0, 1};
  const std::vector<int> pair = {100, 100};
  m = Mix(fx::reprise::kModule, 2, 16, {32767, 32767, -5, -5}, &pair, 0, 2, 400);
  EXPECT_EQ(m.samples, (std::vector<int>{32767, 32767, -5, 95}));
}

TEST(MixLoop, NoClipboardChangesNothing) {
  fx::reprise::params = {0.5, 1, 1};
  const std::vector<int> none;
  for (const std::vector<int>* clipboard : {static_cast<const std::vector<int>*>(nullptr), &none}) {
    const Mixed m = Mix(fx::reprise::kModule, 1, 16, {1, 2, 3}, clipboard, 0, 3);
    EXPECT_EQ(m.result, EFFERR_NOCLIPBOARD);
    EXPECT_EQ(m.samples, (std::vector<int>{1, 2, 3}));
  }
}

TEST(PasteMix, MixedAndAppendedFrames) {
  struct Case {
    const char* what;
    size_t clip, clipboard;
    LONG start, length;
    size_t mixed, appended;
  };
  const Case cases[] = {
      {"a range longer than the clipboard", 2000, 400, 500, 1000, 400, 0},
      {"a range shorter than the clipboard", 2000, 1000, 500, 400, 400, 0},
      {"no range, 300 frames before the end", 2000, 1000, 1700, 0, 300, 700},
      {"no range, at the end", 2000, 1000, 2000, 0, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> clipboard = Repeat(7, c.clipboard);
    // Chunks of 100 frames (halves of 50) make every border show.
    const Mixed m = Mix(fx::overdub::kModule, 1, 16, Repeat(100, c.clip), &clipboard, c.start, c.length, 200);
    EXPECT_EQ(m.result, EFFERR_OK);
    const std::vector<int> expected =
        Joined({Repeat(100, static_cast<size_t>(c.start)), Repeat(107, c.mixed),
                Repeat(100, c.clip - static_cast<size_t>(c.start) - c.mixed), Repeat(7, c.appended)});
    EXPECT_EQ(m.samples, expected);
  }
}

TEST(PasteMix, SumsSaturateInEveryLayout) {
  const std::vector<int> full16 = {32767, -32768, 32767, -32768};
  Mixed m = Mix(fx::overdub::kModule, 2, 16, {32767, -32768, 1, -1}, &full16, 0, 2);
  EXPECT_EQ(m.samples, (std::vector<int>{32767, -32767, 32767, -32767}));
  const std::vector<int> full8 = {255, 0, 129};
  m = Mix(fx::overdub::kModule, 1, 8, {255, 0, 129}, &full8, 0, 3);
  EXPECT_EQ(m.samples, (std::vector<int>{255, 0, 130}));
  m = Mix(fx::overdub::kModule, 1, 16, {1, 2}, nullptr, 0, 0);
  EXPECT_EQ(m.result, EFFERR_NOCLIPBOARD);
  EXPECT_EQ(m.samples, (std::vector<int>{1, 2}));
}

}  // namespace
