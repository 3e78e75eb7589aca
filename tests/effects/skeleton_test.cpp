// The module contract as every module keeps it, through the skeleton of effects/common, run in the
// Reverse module.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/kernel/file.h"
#include "platform/kernel/tempfile.h"
#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/user_seam.h"
#include "tests/effects/effect_loader.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;

// Counts matching files in the shared temporary directory, so a single result means little. The
// tests take a count before START and compare it with one taken after.
size_t TemporaryWaves() { return kv::FindFiles(kv::TempDirectory(), "~afx*.wav").size(); }

// Starts from zeroed memory because callers compare two results with memcmp: a byte the call does
// not write is then equal in both.
AVISTREAMINFO InfoOf(PAVISTREAM s) {
  AVISTREAMINFO si{};
  EXPECT_EQ(AVIStreamInfo(s, &si, sizeof si), AVIERR_OK);
  return si;
}

// An editable clip over an in-memory stream, as the clip engine holds its audio.
struct Clip {
  // A plain pointer to the object that base refers to, kept for reading its counters. It may be
  // used as long as the clip lives.
  FakeStream* fake;
  Ref<IAVIStream> base;
  Ref<IAVIStream> edit;
  explicit Clip(FakeStream* f) : fake(f), base(f) { EXPECT_EQ(CreateEditableStream(&edit, base), AVIERR_OK); }
};

// A fresh window manager and a freshly loaded module for each test. The window manager is declared
// first, so it exists before the module loads and goes after it.
class Skeleton : public ::testing::Test {
 protected:
  kv::test::ScopedWindowManager windows;
  EffectLoader reverse{"reverse.afx"};
};

TEST_F(Skeleton, GetInfoWritesItsTextsWithTheirZeroAndAllFlags) {
  EFFECTINFO info;
  // The fill pattern shows which bytes the module wrote. "Reverse" takes bytes 0 to 6 and its zero
  // byte 7, so byte 8 must still be 0xAA.
  std::memset(&info, 0xAA, sizeof info);
  // The caller's own entry, set before the call; it must come back unchanged.
  std::strcpy(info.szFile, "reverse.afx");
  ASSERT_EQ(reverse.getInfo(&info), 0);
  EXPECT_STREQ(info.szName, "Reverse");
  EXPECT_EQ(static_cast<uint8_t>(info.szName[8]), 0xAA);  // nothing written past the zero
  EXPECT_STREQ(info.szDescription, "Temporally reverse the data so it is backwards.");
  EXPECT_EQ(static_cast<uint8_t>(info.szDescription[std::strlen(info.szDescription) + 1]), 0xAA);
  EXPECT_STREQ(info.szFile, "reverse.afx");
  EXPECT_EQ(info.fNeedsSelection, 1);
  EXPECT_EQ(info.fNeedsNoSelection, 0);
  EXPECT_EQ(info.fNeedsClipboard, 0);
  EXPECT_EQ(info.fMonoOnly, 0);
  EXPECT_EQ(info.fStereoOnly, 0);
}

// The size is an upper limit offered by the host: 262144 comes down to 32768, while 32768 and 1000
// stay. Reverse accepts a null stream here.
TEST_F(Skeleton, PrepareOnlyLowersTheBuffer) {
  for (LONG size : {LONG{262144}, LONG{32768}, LONG{1000}}) {
    LONG cb = size;
    EXPECT_EQ(reverse.prepare(nullptr, 0, 10, &cb, nullptr), EFFERR_OK);
    EXPECT_EQ(cb, std::min<LONG>(size, 32768));
  }
}

// A run reports 0 at the start, one percentage after each chunk and 100 at the end, so a finished
// run ends with 100 twice. With nothing selected there is no chunk, which leaves 0 and 100.
TEST_F(Skeleton, ReportsRunFromZeroToOneHundredOncePerChange) {
  struct Case {
    const char* what;
    LONG length, buffer;
    std::vector<int> percents;
  };
  // 4000 bytes are 1000 frames of 16-bit stereo. For 3000 frames, 2000 remain after the first
  // chunk: 2000 * 100 / 3000 is 66 in integers, so the report is 34; the next is 100 - 33 = 67.
  const Case cases[] = {
      {"nothing selected", 0, 4000, {0, 100}},
      {"shorter than a chunk", 300, 4000, {0, 100, 100}},
      {"ten chunks", 10000, 4000, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}},
      {"three chunks", 3000, 4000, {0, 34, 67, 100, 100}},  // 100 - remaining * 100 / total
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip(FakeStream::Pcm(8000, 2, 16, Ramp(12000, 4)));
    // Must be counted before START, since the empty case compares against it afterwards.
    const size_t waves = TemporaryWaves();
    ProgressRecorder progress;
    Bytes buffer(static_cast<size_t>(c.buffer));
    // The last argument is the host's own value, which must come back as wParam with each report.
    EXPECT_EQ(reverse.start(clip.edit, 500, c.length, buffer.data(), c.buffer, progress.Notify(), 0xBEEF), EFFERR_OK);
    EXPECT_EQ(progress.Percents(), c.percents);
    for (const Report& r : progress.reports) {
      EXPECT_EQ(r.text, "Reversing...");
      EXPECT_EQ(r.wParam, 0xBEEFu);
    }
    // Nothing selected: no record is opened, nothing read, no temporary output made.
    if (c.length == 0) {
      EXPECT_EQ(clip.fake->reads, 0);
      EXPECT_EQ(TemporaryWaves(), waves);
    }
  }
}

TEST_F(Skeleton, MessageZeroSendsNoReportAtAll) {
  Clip clip(FakeStream::Pcm(8000, 1, 8, Ramp(500, 1)));
  ProgressRecorder progress;
  Bytes buffer(100);
  // The notify value packs the message in the low word and the window in the high word. The window
  // here is real and the value as a whole is not zero, so the zero message alone has to silence
  // the reports.
  const DWORD windowOnly = static_cast<DWORD>(MAKELONG(0, HandleToWord(progress.Window())));
  EXPECT_EQ(reverse.start(clip.edit, 0, 500, buffer.data(), 100, windowOnly, 1), EFFERR_OK);
  EXPECT_TRUE(progress.reports.empty());
}

TEST_F(Skeleton, CancelStopsBeforeTheNextChunkAndChangesNothing) {
  struct Case {
    int cancelAt;
    std::vector<int> percents;
  };
  // cancelAt is the index of the report that is answered with a cancel. The run has ten chunks, so
  // index 3 is the 30 percent report; the fourth chunk is not processed, but the closing 100 is
  // still sent. Index 0 is the opening report.
  for (const Case& c : {Case{0, {0, 100}}, Case{3, {0, 10, 20, 30, 100}}}) {
    SCOPED_TRACE(c.cancelAt);
    const Bytes data = Ramp(10000, 4);
    Clip clip(FakeStream::Pcm(8000, 2, 16, data));
    const AVISTREAMINFO before = InfoOf(clip.edit);
    ProgressRecorder progress;
    progress.cancelAt = c.cancelAt;
    Bytes buffer(4000);
    EXPECT_EQ(reverse.start(clip.edit, 0, 10000, buffer.data(), 4000, progress.Notify(), 0), EFFERR_CANCELLED);
    EXPECT_EQ(progress.Percents(), c.percents);
    if (c.cancelAt == 0) {
      EXPECT_EQ(clip.fake->reads, 0);  // stopped before any frame was read
    }
    EXPECT_EQ(ReadAll(clip.edit), data);
    const AVISTREAMINFO after = InfoOf(clip.edit);
    // Comparing the whole structure catches a change of length, rate or edit count that the
    // samples alone would not show.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  }
}

// Bad input gives a clear code, writes nothing over the clip, and still ends with 100.
TEST_F(Skeleton, BadInputIsRefusedAndTheClipStaysAsItWas) {
  // Overwrites the fields of a valid format one by one, so that they can contradict each other, as
  // with two channels of 16 bits and no block alignment.
  auto withFormat = [](WORD tag, WORD channels, WORD bits, WORD blockAlign) {
    WAVEFORMATEX f = Pcm(8000, 1, 8);
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nBlockAlign = blockAlign;
    // The first 16 bytes end with wBitsPerSample; the cbSize field behind it is left out, as in a
    // plain PCM format.
    const auto* p = reinterpret_cast<const uint8_t*>(&f);
    return new FakeStream(Bytes(p, p + 16), Ramp(600, 6));
  };
  auto shortRead = [] {
    FakeStream* f = FakeStream::Pcm(8000, 2, 16, Ramp(600, 4));
    f->shortReadAt = 450;
    return f;
  };
  auto failingRead = [] {
    FakeStream* f = FakeStream::Pcm(8000, 1, 16, Ramp(600, 2));
    f->failReadAt = 100;
    return f;
  };
  struct Case {
    const char* what;
    // A factory instead of a ready stream: each fake is created when its row runs and handed
    // straight to the clip that holds it.
    std::function<FakeStream*()> make;
    LONG start, length, buffer;
    LONG expected;
  };
  // The last rows have a valid format but a range or buffer that does not fit. A 16-bit stereo
  // frame needs 4 bytes, so a 3-byte buffer cannot hold one. Start 590 with length 20 would end at
  // 610 in a clip of 600 frames. Negative values must be refused as well, not treated as an empty
  // range.
  const Case cases[] = {
      {"no channels", [&] { return withFormat(1, 0, 16, 2); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"no bits", [&] { return withFormat(1, 2, 0, 4); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"no block alignment", [&] { return withFormat(1, 2, 16, 0); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"24-bit", [&] { return withFormat(1, 1, 24, 3); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"32-bit mono", [&] { return withFormat(1, 1, 32, 4); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"three channels", [&] { return withFormat(1, 3, 8, 3); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"six channels of 8 bits", [&] { return withFormat(1, 6, 8, 6); }, 0, 50, 4000, EFFERR_LAYOUT},
      {"not PCM", [&] { return withFormat(2, 1, 4, 256); }, 0, 50, 4000, EFFERR_NOTPCM},
      {"a short read", shortRead, 0, 600, 400, EFFERR_READ},
      {"a failed read", failingRead, 0, 600, 400, EFFERR_READ},
      {"a frame larger than the buffer", [] { return FakeStream::Pcm(8000, 2, 16, Ramp(600, 4)); }, 0, 50, 3,
       EFFERR_NOMEMORY},
      {"a range past the end", [] { return FakeStream::Pcm(8000, 1, 8, Ramp(600, 1)); }, 590, 20, 400, EFFERR_READ},
      {"a range before the start", [] { return FakeStream::Pcm(8000, 1, 8, Ramp(600, 1)); }, -5, 20, 400, EFFERR_READ},
      {"a negative length", [] { return FakeStream::Pcm(8000, 1, 8, Ramp(600, 1)); }, 10, -3, 400, EFFERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip(c.make());
    const AVISTREAMINFO before = InfoOf(clip.edit);
    ProgressRecorder progress;
    Bytes buffer(static_cast<size_t>(std::max<LONG>(c.buffer, 1)));
    EXPECT_EQ(reverse.start(clip.edit, c.start, c.length, buffer.data(), c.buffer, progress.Notify(), 0), c.expected);
    const AVISTREAMINFO after = InfoOf(clip.edit);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // Stops the row here if nothing was reported, because front and back on an empty vector are
    // undefined.
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.front().percent, 0);
    EXPECT_EQ(progress.reports.back().percent, 100);
  }
}

TEST_F(Skeleton, AFailedOutputClosesTheSourceAndStillReports) {
  const Bytes data = Ramp(300, 2);
  Clip clip(FakeStream::Pcm(8000, 1, 16, data));
  ProgressRecorder progress;
  Bytes buffer(1000);
  LONG result;
  {
    // The inner block limits the allocation failures to the START call, so the checks after it run
    // without them.
    kv::test::ScopedAllocPolicy policy;
    kv::test::FailGlobalAllocAfter(1);  // the source's record, then not the output's
    result = reverse.start(clip.edit, 0, 300, buffer.data(), 1000, progress.Notify(), 0);
  }
  EXPECT_EQ(result, EFFERR_NOMEMORY);
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 100}));
  EXPECT_EQ(ReadAll(clip.edit), data);
  // The source record is gone: the clip's stream is held by the test alone again.
  EXPECT_EQ(AVIStreamAddRef(clip.edit), 2u);
  // Gives back the reference the check above took. AVIStreamAddRef returns the new count, so one
  // holder plus this one is 2, and a record left open would have made it 3.
  AVIStreamRelease(clip.edit);
}

TEST_F(Skeleton, ResultsPasteIntoTheClipAndTheOutputStaysForIt) {
  TempDir dir;
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 8000, 1, 16, 0.1);
  Ref<IAVIStream> clip(OpenEditable(wav));
  // Taken after the clip is opened, so that the difference counts START's output alone.
  const size_t waves = TemporaryWaves();
  Bytes buffer(32768);
  ASSERT_EQ(reverse.start(clip, 0, 100, buffer.data(), 32768, 0, 0), EFFERR_OK);
  // One new temporary wave, which the clip goes on reading after START closed its records.
  EXPECT_EQ(TemporaryWaves(), waves + 1);
  // 0.1 s at 8000 Hz is 800 frames. The 100 reversed frames replace the 100 selected ones, so the
  // length does not grow.
  EXPECT_EQ(LengthOf(clip), 800);
}

}  // namespace
