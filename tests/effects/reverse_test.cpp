// REVERSE against SoX's reverse of the same range.
#include <gtest/gtest.h>

#include "tests/effects/effect_loader.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using namespace kv::audiotest;

// Copies the bytes of frames first up to, but not including, first + count. Nothing is
// bounds-checked, so the range must lie inside b. A count of 0 gives an empty result, which is
// what the tail comparison gets when a range runs to the end of the clip.
Bytes Frames(const Bytes& b, LONG first, LONG count, int frameSize) {
  return Bytes(b.begin() + first * frameSize, b.begin() + (first + count) * frameSize);
}

TEST(Reverse, EqualsSoxReversingTheRange) {
  struct Case {
    const char* what;
    int rate, channels, bits;
    double seconds;
    LONG start, length;  // length -1: to the end
    LONG buffer;         // the host's buffer before PREPARE caps it
  };
  const Case cases[] = {
      {"16-bit stereo, two chunks", 22050, 2, 16, 0.6, 1000, 9000, 262144},
      {"8-bit mono, many small chunks", 8000, 1, 8, 0.5, 37, 3001, 1000},
      {"8-bit stereo, the whole clip", 11025, 2, 8, 0.3, 0, -1, 1000},
      {"16-bit mono, to the end, odd buffer", 8000, 1, 16, 0.4, 123, -1, 999},
      {"16-bit stereo, exactly one chunk", 8000, 2, 16, 0.3, 10, 250, 1000},
  };
  TempDir dir;
  EffectLoader reverse("reverse.afx");
  ASSERT_TRUE(reverse.prepare && reverse.start);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = dir / "in.wav";
    MakeWav(wav, c.rate, c.channels, c.bits, c.seconds);
    const Bytes original = SoxData(wav);
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4, so 9000 frames are 36000 bytes and need
    // a second chunk after the 32768-byte cap, while 250 frames fill a 1000-byte buffer exactly.
    const int frame = c.channels * c.bits / 8;
    const LONG total = static_cast<LONG>(original.size() / frame);
    // A length of -1 becomes the rest of the clip: 0.4 s at 8000 Hz is 3200 frames, so a start of
    // 123 leaves 3077.
    const LONG length = c.length < 0 ? total - c.start : c.length;

    Ref<IAVIStream> clip(OpenEditable(wav));
    ASSERT_TRUE(clip);
    LONG cb = c.buffer;
    ASSERT_EQ(reverse.prepare(clip, c.start, length, &cb, nullptr), EFFERR_OK);
    EXPECT_EQ(cb, std::min<LONG>(c.buffer, 32768));
    // Allocated from the size PREPARE left in cb, because START is told the same size and may fill
    // the whole buffer.
    Bytes buffer(static_cast<size_t>(cb));
    ASSERT_EQ(reverse.start(clip, c.start, length, buffer.data(), cb, 0, 0), EFFERR_OK);

    const std::string part = dir / "part.wav";
    Must("sox -D " + Quote(wav) + " " + Quote(part) + " trim " + std::to_string(c.start) + "s " +
         std::to_string(length) + "s reverse");
    const Bytes reversed = SoxData(part);
    ASSERT_EQ(reversed.size(), static_cast<size_t>(length) * frame);

    const Bytes result = ReadAll(clip);
    // Must stop the case on a mismatch, since the slices below index both byte vectors with the
    // original's frame count.
    ASSERT_EQ(result.size(), original.size());
    EXPECT_EQ(Frames(result, 0, c.start, frame), Frames(original, 0, c.start, frame));
    EXPECT_EQ(Frames(result, c.start, length, frame), reversed);
    EXPECT_EQ(Frames(result, c.start + length, total - c.start - length, frame),
              Frames(original, c.start + length, total - c.start - length, frame));

    // Saved as a new wave, SoX reads the same samples.
    const std::string saved = dir / "saved.wav";
    SaveWav(clip, saved);
    EXPECT_EQ(SoxData(saved), result);
  }
}

// START is called without PREPARE here, so the test chooses the buffer size itself. A range of one
// frame is its own mirror image, and the whole clip must come back byte for byte.
TEST(Reverse, OneFrameStaysAsItWas) {
  TempDir dir;
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 8000, 2, 16, 0.05);
  const Bytes original = SoxData(wav);
  EffectLoader reverse("reverse.afx");
  Ref<IAVIStream> clip(OpenEditable(wav));
  Bytes buffer(32768);
  ASSERT_EQ(reverse.start(clip, 17, 1, buffer.data(), 32768, 0, 0), EFFERR_OK);
  EXPECT_EQ(ReadAll(clip), original);
}

// Chunks of 3 frames over 8-bit stereo frames whose two bytes differ: whole frames move, each
// keeping its left and right byte, and no chunk border shows.
TEST(Reverse, FramesMoveWholeAcrossChunkBorders) {
  // The two bytes of a frame add up to 200 and the left value is the frame's index. A swapped
  // pair, a split frame or a frame in the wrong place therefore gives a value the final loop can
  // tell apart.
  Bytes data;
  for (int i = 0; i < 40; ++i) {
    data.push_back(static_cast<uint8_t>(i));        // left
    data.push_back(static_cast<uint8_t>(200 - i));  // right
  }
  Ref<IAVIStream> base(FakeStream::Pcm(8000, 2, 8, data));
  Ref<IAVIStream> clip;
  ASSERT_EQ(CreateEditableStream(&clip, base), AVIERR_OK);
  EffectLoader reverse("reverse.afx");
  Bytes buffer(6);
  ASSERT_EQ(reverse.start(clip, 5, 30, buffer.data(), 6, 0, 0), EFFERR_OK);
  const Bytes result = ReadAll(clip);
  ASSERT_EQ(result.size(), data.size());
  for (int i = 0; i < 40; ++i) {
    // The range covers frames 5 to 34, so frame i takes its data from 39 - i: frame 5 from 34,
    // frame 20 from 19. The ten frames outside it keep their own index.
    const int from = i < 5 || i >= 35 ? i : 5 + 34 - i;
    EXPECT_EQ(result[i * 2], from) << "frame " << i;
    EXPECT_EQ(result[i * 2 + 1], 200 - from) << "frame " << i;
  }
}

}  // namespace
