/*
 * Checks pasting, format conversion and effects on audio streams by comparing the raw sample bytes
 * with what SoX makes of the same WAV file. The effect tests run either the real Reverse module or
 * fixture modules, which write each call to the shared events list and answer with prepareAnswer
 * and startAnswer. Those three are globals, so the fixture resets them before each test. An effect
 * host must exist before an effect can run; without one the effect list is empty. After each
 * failure the tests also look at the undo state and, where a module was involved, at the bytes.
 */
#include "engine/CMAudioStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/CMEngine.h"
#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/user_seam.h"
#include "tests/engine/support/engine_audio_support.h"
#include "tests/engine/support/fixture_calls.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using kv::enginetest::events;
using kv::enginetest::prepareAnswer;
using kv::enginetest::startAnswer;
using namespace kv::audiotest;
using kv::enginetest::ScopedEffectHost;
using kv::enginetest::StreamData;

constexpr int kRate = 22050;
constexpr int kGood = 2;   // good.afx in the fixture folder
constexpr int kNoRun = 4;  // norun.afx: no PREPARE, no START

// The value counts samples, since the rate equals that of the WAV files: Samples(22050) is one
// second.
CMTimeValue Samples(LONG n) { return CMTimeValue(n, kRate); }

struct ConvertCase {
  const char* name;
  int clipChannels, clipBits;
  int boardChannels, boardBits;
  int tolerance;  // a mix-down to mono may round otherwise than SoX
};

class AudioPaste : public ::testing::TestWithParam<ConvertCase> {};

// Copies 5000 samples from position 1000 of the board and inserts them at 3000 in the clip. The
// bytes before and after the insertion must be unchanged, and the inserted part must match SoX
// within the tolerance.
TEST_P(AudioPaste, ClipboardAudioOfAnotherFormatIsConvertedAsSoxConvertsIt) {
  const ConvertCase& c = GetParam();
  TempDir dir;
  const std::string clipWav = dir / "clip.wav", boardWav = dir / "board.wav", piece = dir / "piece.wav",
                    converted = dir / "converted.wav";
  MakeWav(clipWav, kRate, c.clipChannels, c.clipBits, 0.5);
  MakeWav(boardWav, kRate, c.boardChannels, c.boardBits, 0.5);
  CMAudioStream clip(clipWav.c_str(), 0);
  CMAudioStream board(boardWav.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen() && board.IsOpen());
  EXPECT_EQ(clip.IsStereo(), c.clipChannels == 2);
  const Bytes before = StreamData(clip);

  CMTimeValue from = Samples(1000), length = Samples(5000), at = Samples(3000);
  ASSERT_EQ(board.CopyToClipboard(&from, &length), CLIPERR_OK);
  EXPECT_TRUE(CMAudioStream::IsClipboardAudio());
  ASSERT_EQ(clip.Paste(&at, nullptr), CLIPERR_OK);

  // The s suffix makes trim count samples: skip 1000, keep 5000. The -D option turns off dither,
  // which would add random noise and spoil the comparison.
  Must("sox -D " + Quote(boardWav) + " " + Quote(piece) + " trim 1000s 5000s");
  Must("sox -D " + Quote(piece) + " -b " + std::to_string(c.clipBits) + " -c " + std::to_string(c.clipChannels) + " " +
       Quote(converted));
  const Bytes middle = SoxData(converted);
  // Bytes per sample over all channels: 2 * 16 / 8 = 4 for the stereo clip, so the paste adds
  // 20000 bytes and the insertion point is byte 12000. For the mono 8-bit clip the frame is a
  // single byte.
  const size_t frame = static_cast<size_t>(c.clipChannels * c.clipBits / 8);
  const Bytes after = StreamData(clip);
  ASSERT_EQ(after.size(), before.size() + 5000 * frame);
  ASSERT_EQ(middle.size(), 5000 * frame);
  const size_t head = 3000 * frame;
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + head, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + head, before.end(), after.begin() + head + middle.size()));
  int worst = 0;
  for (size_t i = 0; i < middle.size(); i += c.clipBits / 8) {
    // Eight-bit samples are unsigned and compared as they are. Sixteen-bit ones are put together
    // low byte first, and the cast to int16_t brings back the sign; without it -1 and 0 would seem
    // 65535 apart.
    int ours = c.clipBits == 8 ? after[head + i] : static_cast<int16_t>(after[head + i] | (after[head + i + 1] << 8));
    int theirs = c.clipBits == 8 ? middle[i] : static_cast<int16_t>(middle[i] | (middle[i + 1] << 8));
    worst = std::max(worst, std::abs(ours - theirs));
  }
  EXPECT_LE(worst, c.tolerance);
  EXPECT_TRUE(clip.IsUndoAvailable());
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioPaste,
                         ::testing::Values(ConvertCase{"MonoEightBitIntoStereoSixteen", 2, 16, 1, 8, 0},
                                           ConvertCase{"StereoSixteenIntoMonoEightBit", 1, 8, 2, 16, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioConvert, AFailingConversionGivesTenAndNoStream) {
  TempDir dir;
  MakeWav(dir / "a.wav", kRate, 2, 16, 0.1);
  CMAudioStream clip((dir / "a.wav").c_str(), 0);
  // Starts as a non-null dummy, so the null seen below must have been written by ConvertStream. It
  // must not be dereferenced or released.
  PAVISTREAM out = reinterpret_cast<PAVISTREAM>(1);
  EXPECT_EQ(clip.ConvertStream(nullptr, &out), CLIPERR_STREAMFAIL);
  EXPECT_EQ(out, nullptr);
}

// The real Reverse module of the program directory.
class RealEffect : public ::testing::Test {
 protected:
  // The index of a module depends on which others are found, so Reverse is looked up by its name.
  // If it is missing, reverse stays -1 and the assertion stops the test.
  void SetUp() override {
    for (int i = 0; i < CMAudioStream::GetEffectCount(); ++i) {
      EFFECTINFO info{};
      CMAudioStream::GetEffectInfo(i, &info);
      if (std::strcmp(info.szName, "Reverse") == 0) reverse = i;
    }
    ASSERT_GE(reverse, 0);
    MakeWav(wav, kRate, 2, 16, 1.0);
  }
  // Members are constructed in this order and destroyed in reverse, so the window manager outlives
  // the host. The dir member must come before wav, whose initialiser uses it.
  kv::test::ScopedWindowManager windows;
  ScopedEffectHost host;
  int reverse = -1;
  TempDir dir;
  std::string wav = dir / "in.wav";
};

TEST_F(RealEffect, ReverseOfARangeEqualsSoxAndUndoes) {
  CMAudioStream clip(wav.c_str(), 0);
  const Bytes before = StreamData(clip);
  // With 4 bytes per stereo sample the range starts at byte 8000 and is 60000 bytes long. It ends
  // at sample 17000, inside the 22050 of the file, so there are untouched bytes on both sides to
  // compare.
  CMTimeValue start = Samples(2000), length = Samples(15000);
  ASSERT_EQ(clip.ApplyEffect(reverse, 0, 0, &start, &length), CLIPERR_OK);
  const std::string reversed = dir / "r.wav";
  Must("sox -D " + Quote(wav) + " " + Quote(reversed) + " trim 2000s 15000s reverse");
  const Bytes mid = SoxData(reversed), after = StreamData(clip);
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(mid.size(), 15000u * 4);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8000, after.begin()));
  EXPECT_TRUE(std::equal(mid.begin(), mid.end(), after.begin() + 8000));
  EXPECT_TRUE(std::equal(before.begin() + 8000 + mid.size(), before.end(), after.begin() + 8000 + mid.size()));
  ASSERT_TRUE(clip.IsUndoAvailable());
  ASSERT_EQ(clip.Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamData(clip), before);
}

TEST_F(RealEffect, WithoutAStartTheWholeStreamIsReversed) {
  CMAudioStream clip(wav.c_str(), 0);
  ASSERT_EQ(clip.ApplyEffect(reverse, 0, 0), CLIPERR_OK);
  const std::string reversed = dir / "r.wav";
  Must("sox -D " + Quote(wav) + " " + Quote(reversed) + " reverse");
  EXPECT_EQ(StreamData(clip), SoxData(reversed));
}

class FixtureEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    prepareAnswer = startAnswer = 0;
    MakeWav(wav, kRate, 2, 16, 0.2);
  }
  // The buffer size PREPARE was offered, or -1 when PREPARE did not run.
  static long OfferedBuffer() {
    for (const std::string& e : events)
      if (e.rfind("good.afx PREPARE ", 0) == 0) {
        std::vector<std::string> f;
        for (size_t p = 0, q; p != std::string::npos; p = q == std::string::npos ? q : q + 1) {
          q = e.find(' ', p);
          f.push_back(e.substr(p, q == std::string::npos ? q : q - p));
        }
        return std::stol(f[5]);
      }
    return -1;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  static bool Logged(const std::string& prefix) {
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
  kv::test::ScopedWindowManager windows;
  // Declared before host so that the fixture folder is already the program directory when the host
  // is created.
  kv::test::ScopedProgramDirectory programDirectory{KV_AFX_FIXTURES};
  ScopedEffectHost host;
  TempDir dir;
  std::string wav = dir / "in.wav";
};

TEST_F(FixtureEffect, TheWorkBufferHalvesDownToThirtyTwoKilobytes) {
  struct Case {
    uint32_t cap;
    long offered;
  };
  // The size starts at 262144 and is halved until the allocation succeeds. Under a cap of 102400,
  // both 262144 and 131072 fail and 65536 fits; under 40960 the first fit is 32768. A cap of 0
  // lets the full size through.
  for (const Case& c : {Case{0, 262144}, Case{100 * 1024, 65536}, Case{40 * 1024, 32768}}) {
    events.clear();
    // The clip is opened before the cap is set, so only the effect's own allocations meet it.
    CMAudioStream clip(wav.c_str(), 0);
    kv::test::ScopedAllocPolicy policy;
    kv::test::SetGlobalAllocCap(c.cap);
    EXPECT_EQ(clip.ApplyEffect(kGood, 0, 0), CLIPERR_OK) << c.cap;
    EXPECT_EQ(OfferedBuffer(), c.offered) << c.cap;
  }
}

TEST_F(FixtureEffect, NoBufferGivesNineAfterUnloadingAndRestoresTheStream) {
  CMAudioStream clip(wav.c_str(), 0);
  const Bytes before = StreamData(clip);
  {
    // 16384 is below the smallest size tried, 32768, so no attempt can succeed. The block ends the
    // cap before the stream is read again.
    kv::test::ScopedAllocPolicy policy;
    kv::test::SetGlobalAllocCap(16 * 1024);
    EXPECT_EQ(clip.ApplyEffect(kGood, 0, 0), CLIPERR_BADARG);
  }
  // The module was loaded but never asked to prepare, and still has to get its QUIT.
  EXPECT_FALSE(Logged("good.afx PREPARE"));
  EXPECT_TRUE(Logged("good.afx QUIT"));
  EXPECT_FALSE(clip.IsUndoAvailable());
  EXPECT_FALSE(clip.IsRedoAvailable());
  EXPECT_EQ(StreamData(clip), before);
}

TEST_F(FixtureEffect, ModuleResultsArriveAsTwoThousandPlusTheCode) {
  struct Case {
    int index;
    LONG prepare, start;
    int expected;
  };
  // The rows cover a refusal by PREPARE, two failures of START and a module that has neither
  // entry. The module's code is added to 2000, so EFFERR_CANCELLED arrives as 2008.
  for (const Case& c : {Case{kGood, EFFERR_CANCELLED, 0, 2008}, Case{kGood, 0, EFFERR_CANCELLED, 2008},
                        Case{kGood, 0, EFFERR_READ, 2000 + EFFERR_READ}, Case{kNoRun, 0, 0, 2004}}) {
    events.clear();
    prepareAnswer = c.prepare;
    startAnswer = c.start;
    CMAudioStream clip(wav.c_str(), 0);
    const Bytes before = StreamData(clip);
    CMTimeValue start = Samples(100), length = Samples(1000);
    EXPECT_EQ(clip.ApplyEffect(c.index, 0, 0, &start, &length), c.expected) << c.expected;
    EXPECT_FALSE(clip.IsUndoAvailable());
    EXPECT_FALSE(clip.IsRedoAvailable());
    EXPECT_EQ(StreamData(clip), before);
    // A non-zero answer to PREPARE must stop the run before START, so START is expected only in
    // the two middle rows.
    EXPECT_EQ(Logged("good.afx START"), c.index == kGood && c.prepare == 0);
  }
}

// A bad index or a start beyond the end is refused before the stream's undo state is touched, so
// the Delete can still be undone. This differs from a failure inside a module, after which no undo
// is on offer. The file has 4410 samples, far fewer than 100000.
TEST_F(FixtureEffect, AnIndexWithoutAModuleLeavesAnEarlierEditUndoable) {
  CMAudioStream clip(wav.c_str(), 0);
  CMTimeValue start = Samples(0), length = Samples(100);
  ASSERT_EQ(clip.Delete(&start, &length), CLIPERR_OK);
  EXPECT_EQ(clip.ApplyEffect(99, 0, 0), CLIPERR_STREAMFAIL);
  EXPECT_TRUE(clip.IsUndoAvailable());
  CMTimeValue outside = Samples(100000);
  EXPECT_EQ(clip.ApplyEffect(kGood, 0, 0, &outside, &length), CLIPERR_STREAMFAIL);
  EXPECT_TRUE(clip.IsUndoAvailable());
}

TEST_F(FixtureEffect, AStaleNotifyWindowBecomesZeroAndTheMessageStays) {
  CMAudioStream clip(wav.c_str(), 0);
  CMTimeValue start = Samples(10), length = Samples(20);
  // The low word 0x400 is the message and the high word 0x123 the window. No such window exists,
  // so START must see 00000400: the window cleared, the message kept. The 0x77 passes through
  // unchanged.
  ASSERT_EQ(clip.ApplyEffect(kGood, static_cast<DWORD>(MAKELONG(0x400, 0x123)), 0x77, &start, &length), CLIPERR_OK);
  EXPECT_TRUE(Logged("good.afx PREPARE"));
  bool seen = false;
  for (const std::string& e : events) {
    if (e.rfind("good.afx PREPARE ", 0) == 0) {
      EXPECT_EQ(e.substr(e.rfind(' ') + 1), "0");
    }
    if (e.rfind("good.afx START ", 0) == 0) {
      EXPECT_NE(e.find(" 10 20 "), std::string::npos) << e;
      EXPECT_NE(e.find(" 00000400 77"), std::string::npos) << e;
      seen = true;
    }
  }
  // Without this the loop would pass even if no START had been logged.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(clip.IsUndoAvailable());
}

TEST(AudioEffectWithoutHost, AnswersZeroAndTouchesNothing) {
  TempDir dir;
  MakeWav(dir / "a.wav", kRate, 1, 16, 0.1);
  CMAudioStream clip((dir / "a.wav").c_str(), 0);
  EXPECT_EQ(CMAudioStream::GetEffectCount(), 0);
  // Having no host is not an error: the call answers CLIPERR_OK and makes no undo step.
  EXPECT_EQ(clip.ApplyEffect(0, 0, 0), CLIPERR_OK);
  EXPECT_FALSE(clip.IsUndoAvailable());
  CMAudioStream closed(nullptr);
  EXPECT_FALSE(closed.IsStereo());
}

}  // namespace
