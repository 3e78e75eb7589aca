/*
 * Checks pasting into video streams and the red-blue swap of the frame processor. Clips are made
 * with FFmpeg, and the frames a paste brings in from another pixel format are compared with
 * FFmpeg's own decoding of the source clip. Data passes from one stream through the AVI clipboard
 * into the other, so each paste test fills the clipboard first. The paste tests need a drawing
 * binder in the global engine, which the fixture sets without running Init.
 */
#include "engine/CMVideoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "engine/CMFrameProcessor.h"
#include "tests/engine/support/engine_test_support.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using kv::audiotest::Must;
using kv::audiotest::Quote;
using kv::audiotest::TempDir;
using kv::enginetest::Bytes;
using kv::enginetest::StreamFrames;

constexpr int kFps = 15;

// A test pattern clip of `frames` frames in the given pixel format ("bgr24", "pal8", "rgb555le").
std::string MakeClip(const TempDir& dir, const std::string& name, int width, int height, int frames,
                     const std::string& pixfmt) {
  return kv::enginetest::MakeClip(dir, name, width, height, kFps, frames, pixfmt);
}

// FFmpeg's decoding of a clip as bottom-up BGR rows padded to four bytes, frame after frame.
Bytes FfmpegFrames(const TempDir& dir, const std::string& path, int width) {
  // The width is needed to find where each row ends, so that the padding matches the layout of the
  // stream's frames.
  return kv::enginetest::PadRows(kv::enginetest::FfmpegFrames(dir, path), width);
}

// The drawing binder of the program directory in the engine for one test.
class VideoPaste : public ::testing::Test {
 protected:
  void SetUp() override { theEngine.m_pDrawBinder = new CMDrawBinder(); }
  // The engine is global and outlives the test, so the pointer is cleared after the delete;
  // otherwise later code would find a dangling binder.
  void TearDown() override {
    delete theEngine.m_pDrawBinder;
    theEngine.m_pDrawBinder = nullptr;
  }
  TempDir dir;
};

TEST_F(VideoPaste, ClipboardVideoOfAnotherDepthIsConvertedToTheStreamsDepth) {
  for (const char* pixfmt : {"pal8", "rgb555le"}) {
    const std::string own = MakeClip(dir, "own.avi", 32, 24, 6, "bgr24");
    const std::string other = MakeClip(dir, std::string("other-") + pixfmt + ".avi", 32, 24, 4, pixfmt);
    CMVideoStream clip(own.c_str(), 0);
    CMVideoStream board(other.c_str(), 0);
    ASSERT_TRUE(clip.IsOpen() && board.IsOpen()) << pixfmt;
    const Bytes before = StreamFrames(clip);
    // Frames 1 and 2 of the board go in before frame 3 of the clip, so the six frames become eight
    // and the old frame 3 ends up as frame 5.
    const CMTimeValue from(1, kFps), length(2, kFps), at(3, kFps);
    ASSERT_EQ(board.CopyToClipboard(&from, &length), CLIPERR_OK);
    ASSERT_EQ(clip.Paste(&at, nullptr), CLIPERR_OK) << pixfmt;

    // A row of 32 pixels takes 96 bytes, already a multiple of four, so a frame is 96 * 24 = 2304
    // bytes without padding.
    const size_t frame = 32 * 3 * 24;
    const Bytes theirs = FfmpegFrames(dir, other, 32);
    int depth = 0;
    const Bytes after = StreamFrames(clip, &depth);
    EXPECT_EQ(depth, 24) << pixfmt;
    ASSERT_EQ(after.size(), before.size() + 2 * frame) << pixfmt;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 3 * frame, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 3 * frame, before.end(), after.begin() + 5 * frame));
    // The pasted frames start at frame 3 in the result but at frame 1 in FFmpeg's output, hence
    // the two offsets. For the 5-bit format a full channel of 31 may become 248 or 255, which
    // gives the limit of 7; palette colours must match exactly.
    int worst = 0;
    for (size_t i = 0; i < 2 * frame; ++i)
      worst = std::max(worst, std::abs(int(after[3 * frame + i]) - int(theirs[frame + i])));
    // 5-bit channels widen to 8 bits with or without the low bits repeated.
    EXPECT_LE(worst, std::strcmp(pixfmt, "pal8") == 0 ? 0 : 7) << pixfmt;
    EXPECT_TRUE(clip.IsUndoAvailable());
  }
}

TEST_F(VideoPaste, AnotherFrameSizeIsRefusedAndTheStreamStaysAsItWas) {
  const std::string own = MakeClip(dir, "own.avi", 32, 24, 6, "bgr24");
  const std::string big = MakeClip(dir, "big.avi", 64, 48, 4, "bgr24");
  CMVideoStream clip(own.c_str(), 0);
  CMVideoStream board(big.c_str(), 0);
  const Bytes before = StreamFrames(clip);
  const CMTimeValue from(0, kFps), length(2, kFps), at(3, kFps), replaced(1, kFps);
  ASSERT_EQ(board.CopyToClipboard(&from, &length), CLIPERR_OK);
  // Null inserts and a length replaces. In the second case the refusal must not leave the range of
  // one frame removed. The cast gives both list elements the same type, which the loop needs.
  for (const CMTimeValue* pLength : {static_cast<const CMTimeValue*>(nullptr), &replaced}) {
    EXPECT_EQ(clip.Paste(&at, pLength), CLIPERR_SIZEMISMATCH);
    EXPECT_EQ(StreamFrames(clip), before);
    EXPECT_FALSE(clip.IsUndoAvailable());
    EXPECT_FALSE(clip.IsRedoAvailable());
  }
}

// A paste that replaces a range succeeds even though the clipboard holds only sound: frames 1 and
// 2 go, nothing takes their place, and four of the six frames remain.
TEST_F(VideoPaste, AClipboardWithoutVideoOnlyRemovesTheRange) {
  const std::string own = MakeClip(dir, "own.avi", 32, 24, 6, "bgr24");
  const std::string wav = dir / "a.wav";
  Must("sox -n -r 22050 -b 16 -c 1 " + Quote(wav) + " synth 0.5 sine 440");
  PAVISTREAM audio = nullptr;
  ASSERT_EQ(AVIStreamOpenFromFile(&audio, wav.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr), AVIERR_OK);
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIMakeFileFromStreams(&file, 1, &audio), AVIERR_OK);
  ASSERT_EQ(AVIPutFileOnClipboard(file), AVIERR_OK);
  AVIFileRelease(file);
  AVIStreamRelease(audio);

  CMVideoStream clip(own.c_str(), 0);
  const Bytes before = StreamFrames(clip);
  const CMTimeValue at(1, kFps), replaced(2, kFps);
  ASSERT_EQ(clip.Paste(&at, &replaced), CLIPERR_OK);
  const size_t frame = 32 * 3 * 24;
  Bytes expected(before.begin(), before.begin() + frame);
  expected.insert(expected.end(), before.begin() + 3 * frame, before.end());
  EXPECT_EQ(StreamFrames(clip), expected);
}

TEST(FrameProcessor, SwapRedBlueExchangesTheOuterBytesOfEveryPixelInPaddedRows) {
  // 3 pixels a row: 9 bytes and 3 of padding.
  Bytes bits(24);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i);
  Bytes expected = bits;
  // Rows start at bytes 0 and 12. The first pixel 0, 1, 2 becomes 2, 1, 0, while the padding at 9
  // to 11 and 21 to 23 must keep its values.
  for (size_t row : {0u, 12u})
    for (size_t x = 0; x < 3; ++x) std::swap(expected[row + x * 3], expected[row + x * 3 + 2]);
  CMFrameProcessor::SwapRedBlue(bits.data(), 3, 2);
  EXPECT_EQ(bits, expected);
  // A height of zero must leave the buffer alone.
  CMFrameProcessor::SwapRedBlue(bits.data(), 3, 0);
  EXPECT_EQ(bits, expected);
}

}  // namespace
