/*
 * Checks _STREAMCONVERT, which turns a PCM stream into another PCM format through a caller's
 * buffer and sends progress messages as it goes. The expected bytes come from ConvertAtOnce, so
 * chunked output is compared with a single ACM conversion instead of stored data. A
 * ProgressRecorder must exist before the call, because its window receives the reports while the
 * conversion runs. The tests cover formats and buffer sizes, ranges, failures with their error
 * codes, and a message number of zero.
 */
#include "streamhelp/streamconvert.h"

#include <gtest/gtest.h>

#include "platform/acm/msacm.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/user.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;

// The whole source converted by the ACM in one call: what any chunking must reproduce.
Bytes ConvertAtOnce(const Bytes& in, WAVEFORMATEX from, WAVEFORMATEX to) {
  HACMSTREAM has = nullptr;
  EXPECT_EQ(acmStreamOpen(&has, nullptr, &from, &to, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME), 0u);
  DWORD outSize = 0;
  EXPECT_EQ(acmStreamSize(has, static_cast<DWORD>(in.size()), &outSize, ACM_STREAMSIZEF_SOURCE), 0u);
  // The 64 spare bytes give the converter room beyond the size the ACM estimated; cbDstLengthUsed
  // later trims the result to what was written.
  Bytes src = in, out(outSize + 64);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  h.pbSrc = src.data();
  h.cbSrcLength = static_cast<DWORD>(src.size());
  h.pbDst = out.data();
  h.cbDstLength = static_cast<DWORD>(out.size());
  EXPECT_EQ(acmStreamPrepareHeader(has, &h, 0), 0u);
  // START and END together make this one call a complete stream, so the converter begins fresh and
  // hands out anything it would otherwise hold back for a next block.
  EXPECT_EQ(acmStreamConvert(has, &h, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END), 0u);
  out.resize(h.cbDstLengthUsed);
  acmStreamUnprepareHeader(has, &h, 0);
  acmStreamClose(has, 0);
  return out;
}

class StreamConvert : public ::testing::Test {
 protected:
  // Fixture members outlive the locals of a test body, so recorder windows are created and
  // destroyed while this is in place.
  kv::test::ScopedWindowManager windows;
  TempDir dir;
};

TEST_F(StreamConvert, ConvertsInChunksAsInOneGo) {
  struct Case {
    const char* what;
    int rate, channels, bits;
    WAVEFORMATEX to;
  };
  const Case cases[] = {
      {"8-bit mono to 16-bit stereo", 8000, 1, 8, Pcm(8000, 2, 16)},
      {"16-bit stereo to 8-bit mono", 22050, 2, 16, Pcm(22050, 1, 8)},
      {"11025 to 22050", 11025, 1, 16, Pcm(22050, 1, 16)},
      {"22050 to 8000 stereo", 22050, 2, 16, Pcm(8000, 2, 16)},
  };
  for (const Case& c : cases) {
    // A small buffer splits the source into many chunks, where a converter that lost its place
    // between calls would differ from the one-call result.
    for (LONG bufferSize : {LONG{64}, LONG{1000}, LONG{65536}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", buffer " << bufferSize);
      const std::string wav = dir / "in.wav";
      MakeWav(wav, c.rate, c.channels, c.bits, 0.25);
      Ref<IAVIStream> source(OpenWavStream(wav));
      ASSERT_TRUE(source);
      const Bytes expected = ConvertAtOnce(ReadAll(source), FormatOf(source), c.to);

      ProgressRecorder progress;
      // The case is const but the call takes a pointer to a mutable format, so each run passes its
      // own copy.
      WAVEFORMATEX to = c.to;
      Bytes buffer(static_cast<size_t>(bufferSize));
      Ref<IAVIStream> result;
      ASSERT_EQ(_STREAMCONVERT(source, 0, -1, &to, &result, buffer.data(), bufferSize, progress.Window(),
                               kProgressMessage, 0x1234),
                EFFERR_OK);
      ASSERT_TRUE(result);
      const WAVEFORMATEX got = FormatOf(result);
      EXPECT_EQ(got.nSamplesPerSec, to.nSamplesPerSec);
      EXPECT_EQ(got.nChannels, to.nChannels);
      EXPECT_EQ(got.wBitsPerSample, to.wBitsPerSample);
      EXPECT_EQ(ReadAll(result), expected);

      // The reports: 0, then rising percentages each once, then 100; text and wParam throughout.
      const std::vector<int> p = progress.Percents();
      ASSERT_GE(p.size(), 2u);
      EXPECT_EQ(p.front(), 0);
      EXPECT_EQ(p.back(), 100);
      // The last entry is left out, so a rise to 100 followed by the closing 100 passes: 0, 50,
      // 100, 100 is accepted, while 0, 50, 50, 100 is not.
      for (size_t i = 1; i + 1 < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]);
      for (const Report& r : progress.reports) {
        EXPECT_EQ(r.text, "Converting stream...");
        EXPECT_EQ(r.wParam, 0x1234u);
      }

      // SoX reads the converted wave with the length and format it claims.
      const std::string saved = dir / "out.wav";
      SaveWav(result, saved);
      const SoxInfo info = SoxInfoOf(saved);
      // Dividing by the block size turns bytes into frames: 16-bit stereo takes 4 bytes a frame,
      // so 8000 bytes would be 2000 frames.
      EXPECT_EQ(info.frames, static_cast<long>(expected.size() / to.nBlockAlign));
      EXPECT_EQ(info.rate, static_cast<int>(to.nSamplesPerSec));
      EXPECT_EQ(info.channels, to.nChannels);
    }
  }
}

TEST_F(StreamConvert, RangesAndEmptyConversions) {
  const Bytes data = Ramp(400, 2);
  Ref<IAVIStream> source(FakeStream::Pcm(8000, 1, 16, data));
  WAVEFORMATEX from = FormatOf(source);
  WAVEFORMATEX to = Pcm(8000, 2, 16);
  Bytes buffer(4096);

  // A range from its start.
  Ref<IAVIStream> part;
  ASSERT_EQ(_STREAMCONVERT(source, 100, 50, &to, &part, buffer.data(), 4096, nullptr, 0, 0), EFFERR_OK);
  // Frames 100 to 149 at 2 bytes each are source bytes 200 up to 300, so just that slice is
  // converted for comparison.
  EXPECT_EQ(ReadAll(part), ConvertAtOnce(Bytes(data.begin() + 200, data.begin() + 300), from, to));

  // Length 0: an empty stream and success, still with the first and last report.
  ProgressRecorder progress;
  Ref<IAVIStream> empty;
  ASSERT_EQ(_STREAMCONVERT(source, 0, 0, &to, &empty, buffer.data(), 4096, progress.Window(), kProgressMessage, 0),
            EFFERR_OK);
  ASSERT_TRUE(empty);
  EXPECT_EQ(LengthOf(empty), 0);
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 100}));

  // -1 counts the whole length from frame 0, whatever the start: more than remains.
  PAVISTREAM result = reinterpret_cast<PAVISTREAM>(1);
  EXPECT_EQ(_STREAMCONVERT(source, 10, -1, &to, &result, buffer.data(), 4096, nullptr, 0, 0), EFFERR_READ);
  EXPECT_EQ(result, nullptr);
}

TEST_F(StreamConvert, FailuresHandNothingOut) {
  const std::string alaw = dir / "alaw.wav";
  MakeEncodedWav(alaw, "a-law", 8000, 1, 0.1);
  Ref<IAVIStream> compressed(OpenWavStream(alaw));
  ASSERT_TRUE(compressed);
  Ref<IAVIStream> pcm(FakeStream::Pcm(8000, 2, 16, Ramp(1000, 4)));
  FakeStream* failing = FakeStream::Pcm(8000, 2, 16, Ramp(1000, 4));
  // The 1024-byte buffer holds at most 256 frames of 4 bytes, so chunks are converted before this
  // read fails and a partly built result has to be dropped.
  failing->failReadAt = 600;
  Ref<IAVIStream> broken(failing);
  WAVEFORMATEX to = Pcm(8000, 1, 8);
  WAVEFORMATEX alawTo = to;
  // Just the tag changes while rate, channels and bits keep their PCM values, so the refusal has
  // to rest on the tag.
  alawTo.wFormatTag = 6;
  Bytes buffer(1024);

  struct Case {
    const char* what;
    PAVISTREAM source;
    LPWAVEFORMATEX format;
    LONG start, length, bufferSize;
    LONG expected;
  };
  // In the 6-byte row each half of the buffer has 3 bytes, less than one 16-bit stereo source
  // frame of 4.
  const Case cases[] = {
      {"compressed source", compressed, &to, 0, -1, 1024, EFFERR_NOTPCM},
      {"compressed destination", pcm, &alawTo, 0, -1, 1024, EFFERR_NOTPCM},
      {"no destination format", pcm, nullptr, 0, -1, 1024, EFFERR_NOTPCM},
      {"a read fails midway", broken, &to, 0, -1, 1024, EFFERR_READ},
      {"half a buffer below one frame", pcm, &to, 0, -1, 6, EFFERR_NOMEMORY},
      {"no buffer", pcm, &to, 0, -1, 0, EFFERR_NOMEMORY},
      {"a range before the start", pcm, &to, -5, 10, 1024, EFFERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each row keeps the reports of one case out of the next.
    ProgressRecorder progress;
    PAVISTREAM result = reinterpret_cast<PAVISTREAM>(1);
    EXPECT_EQ(_STREAMCONVERT(c.source, c.start, c.length, c.format, &result, c.bufferSize ? buffer.data() : nullptr,
                             c.bufferSize, progress.Window(), kProgressMessage, 0),
              c.expected);
    EXPECT_EQ(result, nullptr);
    // A started conversion ends with 100 also when it fails.
    const std::vector<int> p = progress.Percents();
    // This holds for the rows refused over format or buffer too, so the closing report must not
    // depend on a chunk having been converted. The size check also guards front and back against
    // an empty list.
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_EQ(p.back(), 100);
  }

  // Without a source: nothing at all, not even a report, and the result stays as it was.
  ProgressRecorder progress;
  PAVISTREAM result = reinterpret_cast<PAVISTREAM>(1);
  EXPECT_EQ(_STREAMCONVERT(nullptr, 0, -1, &to, &result, buffer.data(), 1024, progress.Window(), kProgressMessage, 0),
            EFFERR_NOSOURCE);
  EXPECT_EQ(result, reinterpret_cast<PAVISTREAM>(1));
  EXPECT_TRUE(progress.reports.empty());
}

TEST_F(StreamConvert, NoMessageSendsNoReport) {
  Ref<IAVIStream> source(FakeStream::Pcm(8000, 1, 8, Ramp(100, 1)));
  WAVEFORMATEX to = Pcm(8000, 1, 16);
  Bytes buffer(64);
  ProgressRecorder progress;
  Ref<IAVIStream> result;
  // The window is valid and just the message number is 0; the conversion itself must still
  // succeed.
  EXPECT_EQ(_STREAMCONVERT(source, 0, -1, &to, &result, buffer.data(), 64, progress.Window(), 0, 0), EFFERR_OK);
  EXPECT_TRUE(progress.reports.empty());
}

}  // namespace
