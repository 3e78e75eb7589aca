// The stream base over streams of generated clips: ranges, undo and redo, cut, copy and paste of
// one stream, the clipboard, and the stream objects' construction.
#include <gtest/gtest.h>

#include <memory>

#include "engine/CMAudioStream.h"
#include "engine/CMVideoStream.h"
#include "platform/avifile/avifile.h"
#include "tests/engine/clip/clip_fixture.h"

using namespace cliptest;

namespace {

// Opens stream i of a source's file as an AVI stream; released by the caller.
PAVISTREAM OpenFileStream(const std::string& source, DWORD fccType) {
  // Index 0 takes the first stream of the type. The result is null on failure, so callers assert
  // on it before they use it.
  PAVISTREAM pStream = nullptr;
  if (AVIStreamOpenFromFile(&pStream, GetSource(source).path.c_str(), fccType, 0, OF_READ, nullptr) != AVIERR_OK)
    return nullptr;
  return pStream;
}

// Fixture with one video and one audio object, both opened straight from the same file with no
// clip around them. An edit of one therefore does not touch the other, and ranges are handled by
// the stream itself, without the clip's snapping to frames.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& path = GetSource("av").path;
    video = std::make_unique<CMVideoStream>(path.c_str(), 0);
    audio = std::make_unique<CMAudioStream>(path.c_str(), 0);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may use both objects
    // without checking them again.
    ASSERT_TRUE(video->IsOpen());
    ASSERT_TRUE(audio->IsOpen());
  }
  // Runs before the members are destroyed, so the clipboard's pieces go while the stream objects
  // still exist.
  void TearDown() override { AVIClearClipboard(); }

  const Source& av = GetSource("av");
  std::unique_ptr<CMVideoStream> video;
  std::unique_ptr<CMAudioStream> audio;
};

// The clipboard file's only stream, or null.
PAVISTREAM ClipboardStream(DWORD fccType) {
  // The file can be released before the stream is returned because the stream carries a reference
  // of its own. The caller releases that one.
  PAVIFILE pFile = nullptr;
  if (AVIGetFromClipboard(&pFile) != AVIERR_OK || !pFile) return nullptr;
  PAVISTREAM pStream = nullptr;
  if (AVIFileGetStream(pFile, &pStream, fccType, 0) != AVIERR_OK) pStream = nullptr;
  AVIFileRelease(pFile);
  return pStream;
}

TEST_F(StreamTest, OpensFromTheFileWithItsLengthAndSampleTime) {
  CMTimeValue length;
  CMTimeValue sample;
  ASSERT_EQ(video->GetLength(&length), CLIPERR_OK);
  ASSERT_EQ(video->GetSampleTime(&sample), CLIPERR_OK);
  // 30 frames at 15 fps and 44100 samples at 22050 Hz are both 2 s. The rate is checked too, since
  // the length has to be counted in the stream's own samples.
  EXPECT_TRUE(length == FrameTime(30));
  EXPECT_TRUE(sample == FrameTime(1));
  EXPECT_EQ(length.GetRate(), kFps);
  ASSERT_EQ(audio->GetLength(&length), CLIPERR_OK);
  EXPECT_TRUE(length == SampleTime(44100));
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
  EXPECT_EQ(StreamSamples(audio.get()), av.samples);
  // A stream object that is already open refuses another Open, here with CLIPERR_BADFORMAT, where
  // a clip answers CLIPERR_ALREADYOPEN.
  EXPECT_EQ(video->Open(av.path.c_str(), streamtypeVIDEO, 0), CLIPERR_BADFORMAT);
}

TEST_F(StreamTest, StreamObjectOfTheWrongTypeIsClosed) {
  PAVISTREAM pAudio = OpenFileStream("av", streamtypeAUDIO);
  ASSERT_NE(pAudio, nullptr);
  // Both objects are built on the same stream, and the test's reference is released before they
  // are used. The audio object can be read afterwards only because it took a reference of its own;
  // the video object finds the wrong type and stays closed.
  CMVideoStream wrong(pAudio);
  CMAudioStream right(pAudio);
  AVIStreamRelease(pAudio);
  EXPECT_FALSE(wrong.IsOpen());
  EXPECT_TRUE(right.IsOpen());
  CMTimeValue length;
  EXPECT_EQ(wrong.GetLength(&length), CLIPERR_NOSTREAM);
  EXPECT_EQ(wrong.InitSaveOptions(), CLIPERR_NOSTREAM);
  EXPECT_EQ(wrong.GetSaveOptions()->fccType, streamtypeVIDEO);  // the defaults are set all the same
  EXPECT_EQ(StreamSamples(&right), av.samples);

  CMVideoStream none(static_cast<PAVISTREAM>(nullptr));
  EXPECT_FALSE(none.IsOpen());
}

TEST_F(StreamTest, ClosedStreamAnswersNoStream) {
  CMTimeValue t = FrameTime(1);
  CMTimeValue time;
  AVISTREAMINFO info;
  // Close leaves an object whose methods can still be called: they answer CLIPERR_NOSTREAM, and a
  // later Open puts the same object back to work.
  ASSERT_EQ(video->Close(), CLIPERR_OK);
  EXPECT_EQ(video->GetLength(&time), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->GetSampleTime(&time), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->GetStreamInfo(&info), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->CheckRange(&t, nullptr), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->Delete(&t, &t), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->Paste(&t, nullptr), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->Undo(), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->Redo(), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->CutToClipboard(&t, &t), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->CopyToClipboard(&t, &t), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->SetShowTime(TRUE), CLIPERR_NOSTREAM);
  EXPECT_EQ(video->SetShowFrameNumber(TRUE), CLIPERR_NOSTREAM);
  LONG size = 0;
  EXPECT_EQ(video->ReadFormat(nullptr, &size), CLIPERR_NOSTREAM);
  // Open makes it usable again.
  EXPECT_EQ(video->Open(av.path.c_str(), streamtypeVIDEO, 0), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
}

TEST_F(StreamTest, CheckRangeAcceptsOnlyRangesInsideTheStream) {
  // Without a length the start may be anything from 0 up to the end, 30, since a paste may go
  // behind the last frame. With a length, the length must be positive and the range must end by
  // 30: 29 + 1 passes, while 1 + 30 = 31 does not. A zero length is refused, which differs from
  // giving none.
  struct Case {
    LONG start;
    bool hasLength;
    LONG length;
    int expected;
  };
  const Case cases[] = {
      {0, false, 0, CLIPERR_OK},          {30, false, 0, CLIPERR_OK},  // the end itself, without a length
      {31, false, 0, CLIPERR_STREAMFAIL}, {-1, false, 0, CLIPERR_STREAMFAIL}, {0, true, 0, CLIPERR_STREAMFAIL},
      {0, true, 30, CLIPERR_OK},          {29, true, 1, CLIPERR_OK},          {1, true, 30, CLIPERR_STREAMFAIL},
      {30, true, 1, CLIPERR_STREAMFAIL},  {-1, true, 2, CLIPERR_STREAMFAIL},  {5, true, -2, CLIPERR_STREAMFAIL},
  };
  for (const Case& c : cases) {
    const CMTimeValue start = FrameTime(c.start);
    const CMTimeValue length = FrameTime(c.length);
    EXPECT_EQ(video->CheckRange(&start, c.hasLength ? &length : nullptr), c.expected)
        << "start " << c.start << " length " << (c.hasLength ? c.length : -999);
  }
  // Times between frames are measured as times, not frames.
  const CMTimeValue end = FrameTime(30);
  // 2.001 s is 30.015 frames. Truncated to frames it would be 30 and pass as the end itself, so
  // the comparison has to be made on times.
  const CMTimeValue justPast = end + CMTimeValue(1, 1000);
  EXPECT_EQ(video->CheckRange(&justPast, nullptr), CLIPERR_STREAMFAIL);
}

TEST_F(StreamTest, UndoAndRedoToggleOneKeptState) {
  const CMTimeValue start = FrameTime(2);
  const CMTimeValue length = FrameTime(3);
  EXPECT_FALSE(video->IsUndoAvailable());
  EXPECT_EQ(video->Undo(), CLIPERR_STREAMFAIL);

  ASSERT_EQ(video->Delete(&start, &length), CLIPERR_OK);
  const Frames afterFirst = Join<Frame>({Slice(av.frames, 0, 2), Slice(av.frames, 5, 30)});
  EXPECT_EQ(StreamFrames(video.get()), afterFirst);
  EXPECT_EQ(StreamLength(video.get()), 27);
  EXPECT_TRUE(video->IsUndoAvailable());
  EXPECT_FALSE(video->IsRedoAvailable());

  // Undo swaps the current stream with the kept one, so the same state then serves the redo. Of
  // the two, one at most is available at a time, and repeating the same step fails.
  ASSERT_EQ(video->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
  EXPECT_EQ(StreamLength(video.get()), 30);
  EXPECT_FALSE(video->IsUndoAvailable());
  EXPECT_TRUE(video->IsRedoAvailable());
  EXPECT_EQ(video->Undo(), CLIPERR_STREAMFAIL);

  ASSERT_EQ(video->Redo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()), afterFirst);
  EXPECT_EQ(video->Redo(), CLIPERR_STREAMFAIL);

  // A new edit drops the older kept state: undo now goes back to the first edit's result.
  ASSERT_EQ(video->Delete(&start, &length), CLIPERR_OK);
  // The second delete starts from the 27 frames left by the first and leaves 24. The original 30
  // frames can no longer be reached by undo.
  EXPECT_EQ(StreamLength(video.get()), 24);
  ASSERT_EQ(video->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()), afterFirst);
}

TEST_F(StreamTest, RestoreUndoReturnsToTheStateBeforeTheEdit) {
  EXPECT_EQ(video->RestoreUndo(), CLIPERR_STREAMFAIL);
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(10);
  ASSERT_EQ(video->Delete(&start, &length), CLIPERR_OK);
  // Unlike Undo, this gives up the edit for good: neither undo nor redo is available afterwards.
  // That suits the rollback of an edit that failed in another stream.
  ASSERT_EQ(video->RestoreUndo(), CLIPERR_OK);
  EXPECT_FALSE(video->IsUndoAvailable());
  EXPECT_FALSE(video->IsRedoAvailable());
  EXPECT_EQ(StreamLength(video.get()), 30);  // the cached information follows the restored stream
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
  EXPECT_EQ(video->Undo(), CLIPERR_STREAMFAIL);
  EXPECT_EQ(video->RestoreUndo(), CLIPERR_STREAMFAIL);
}

TEST_F(StreamTest, DeleteRefusesRangesOutsideTheStreamAndChangesNothing) {
  const CMTimeValue start = FrameTime(25);
  const CMTimeValue length = FrameTime(10);
  // 25 + 10 = 35 lies behind the end at 30, and the range is refused as a whole, not shortened to
  // the five frames that exist. A null start gives the same code here, where the clip answers
  // CLIPERR_BADARG.
  EXPECT_EQ(video->Delete(&start, &length), CLIPERR_STREAMFAIL);
  EXPECT_EQ(video->Delete(nullptr, &length), CLIPERR_STREAMFAIL);
  EXPECT_FALSE(video->IsUndoAvailable());
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
}

TEST_F(StreamTest, CutToClipboardPutsTheRangeAloneOnTheClipboard) {
  const CMTimeValue start = FrameTime(2);
  const CMTimeValue length = FrameTime(3);
  ASSERT_EQ(video->CutToClipboard(&start, &length), CLIPERR_OK);
  EXPECT_TRUE(video->IsUndoAvailable());
  EXPECT_EQ(StreamFrames(video.get()), Join<Frame>({Slice(av.frames, 0, 2), Slice(av.frames, 5, 30)}));

  PAVIFILE pFile = nullptr;
  ASSERT_EQ(AVIGetFromClipboard(&pFile), AVIERR_OK);
  ASSERT_NE(pFile, nullptr);
  AVIFILEINFO info{};
  ASSERT_EQ(AVIFileInfo(pFile, &info, sizeof(info)), AVIERR_OK);
  // The source file also has audio, but a single stream's cut puts just its own piece on the
  // clipboard.
  EXPECT_EQ(info.dwStreams, 1u);
  AVIFileRelease(pFile);
  PAVISTREAM pPiece = ClipboardStream(streamtypeVIDEO);
  ASSERT_NE(pPiece, nullptr);
  EXPECT_EQ(ReadFrames(pPiece), Slice(av.frames, 2, 5));
  AVIStreamRelease(pPiece);
}

TEST_F(StreamTest, CopyTruncatesTimesToWholeSamples) {
  // 0.10 s is 1.5 frames: the copy starts at frame 1 and takes one frame.
  const CMTimeValue start = Hundredths(10);
  // The length is truncated by itself, 1.5 frames to 1, so the piece is frame 1 alone. The clip
  // snaps the end instead and takes two frames for these same times.
  const CMTimeValue length = Hundredths(10);
  ASSERT_EQ(video->CopyToClipboard(&start, &length), CLIPERR_OK);
  EXPECT_FALSE(video->IsUndoAvailable());
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
  PAVISTREAM pPiece = ClipboardStream(streamtypeVIDEO);
  ASSERT_NE(pPiece, nullptr);
  EXPECT_EQ(ReadFrames(pPiece), Slice(av.frames, 1, 2));
  AVIStreamRelease(pPiece);
}

TEST_F(StreamTest, PasteInsertsOrReplacesWithTheClipboardStream) {
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(4);
  ASSERT_EQ(video->CopyToClipboard(&start, &length), CLIPERR_OK);

  const CMTimeValue at = FrameTime(10);
  ASSERT_EQ(video->Paste(&at, nullptr), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()),
            Join<Frame>({Slice(av.frames, 0, 10), Slice(av.frames, 0, 4), Slice(av.frames, 10, 30)}));
  EXPECT_EQ(StreamLength(video.get()), 34);
  ASSERT_EQ(video->Undo(), CLIPERR_OK);

  // Six frames go and four come in, so the stream ends up shorter: 30 - 6 + 4 = 28. The old frames
  // go on from 16, which is 10 + 6.
  const CMTimeValue replaced = FrameTime(6);
  ASSERT_EQ(video->Paste(&at, &replaced), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()),
            Join<Frame>({Slice(av.frames, 0, 10), Slice(av.frames, 0, 4), Slice(av.frames, 16, 30)}));
  ASSERT_EQ(video->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video.get()), av.frames);

  const CMTimeValue pastEnd = FrameTime(31);
  EXPECT_EQ(video->Paste(&pastEnd, nullptr), CLIPERR_STREAMFAIL);
  EXPECT_EQ(video->Paste(nullptr, nullptr), CLIPERR_STREAMFAIL);
}

TEST_F(StreamTest, PasteWithoutAStreamOfThisTypeRemovesTheRangeOnly) {
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(4);
  ASSERT_EQ(video->CopyToClipboard(&start, &length), CLIPERR_OK);  // video only

  // The clipboard holds a file but no audio stream in it. The paste still counts as an edit of the
  // audio: samples 1000 to 1499 are removed, nothing is put in their place, and one undo brings
  // them back.
  const CMTimeValue at = SampleTime(1000);
  const CMTimeValue selection = SampleTime(500);
  ASSERT_EQ(audio->Paste(&at, &selection), CLIPERR_OK);
  EXPECT_EQ(StreamSamples(audio.get()), Join<int16_t>({Slice(av.samples, 0, 1000), Slice(av.samples, 1500, 44100)}));
  ASSERT_EQ(audio->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamSamples(audio.get()), av.samples);
}

TEST_F(StreamTest, PasteWithAnEmptyClipboardFails) {
  AVIClearClipboard();
  const CMTimeValue at = FrameTime(3);
  // No clipboard file at all is an error, unlike a clipboard that merely lacks this type of
  // stream. The stream is left as it was.
  EXPECT_EQ(video->Paste(&at, nullptr), CLIPERR_STREAMFAIL);
  EXPECT_EQ(StreamLength(video.get()), 30);
}

// An audio stream whose conversion answers a fixed code.
class RefusingAudioStream : public CMAudioStream {
 public:
  RefusingAudioStream(LPCSTR lpszFileName, int nCode) : CMAudioStream(lpszFileName, 0), m_nCode(nCode) {}
  int ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) override {
    // Counts the calls, so that a test can tell a paste that reached the conversion from one that
    // failed earlier with the same code.
    m_nCalls++;
    *ppOut = nullptr;
    return m_nCode;
  }
  int m_nCode;
  int m_nCalls = 0;
};

TEST_F(StreamTest, PasteOfAnotherFormatGoesThroughTheConversion) {
  // Audio at another rate cannot be pasted as it is.
  auto other = std::make_unique<CMAudioStream>(GetSource("other_rate").path.c_str(), 0);
  ASSERT_TRUE(other->IsOpen());
  const CMTimeValue start = SampleTime(0);
  // The length is a time counted at 22050 Hz, about 0.09 s, whatever the rate of the stream it is
  // copied from. After conversion into the audio's own rate the piece is 2000 samples again, hence
  // the 44100 + 2000 below.
  const CMTimeValue length = SampleTime(2000);
  ASSERT_EQ(other->CopyToClipboard(&start, &length), CLIPERR_OK);

  const CMTimeValue at = SampleTime(100);
  // The audio stream converts it into its own rate.
  EXPECT_EQ(audio->Paste(&at, nullptr), CLIPERR_OK);
  EXPECT_EQ(StreamLength(audio.get()), 44100 + 2000);

  for (int code : {CLIPERR_SIZEMISMATCH, CLIPERR_TEMPFILE, CLIPERR_FAILED}) {
    // A new object for each code starts with a call count of zero and an unedited stream. The
    // clipboard still holds the audio at the other rate, so the paste has to convert, and it must
    // hand on the conversion's code unchanged after one try.
    RefusingAudioStream refusing(av.path.c_str(), code);
    ASSERT_TRUE(refusing.IsOpen());
    EXPECT_EQ(refusing.Paste(&at, nullptr), code);
    EXPECT_EQ(refusing.m_nCalls, 1);
  }
}

TEST_F(StreamTest, SaveOptionsFollowTheStreamType) {
  const AVICOMPRESSOPTIONS* v = video->GetSaveOptions();
  AVISTREAMINFO info{};
  ASSERT_EQ(video->GetStreamInfo(&info), CLIPERR_OK);
  EXPECT_EQ(v->fccType, streamtypeVIDEO);
  EXPECT_EQ(v->fccHandler, 0u);
  EXPECT_EQ(v->dwKeyFrameEvery, 7u);
  // The quality is taken from the stream's own information, while the key frame interval and the
  // data rate are fixed defaults.
  EXPECT_EQ(v->dwQuality, info.dwQuality);
  EXPECT_EQ(v->dwBytesPerSecond, 153000u);
  EXPECT_EQ(v->dwFlags, static_cast<DWORD>(AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID));
  EXPECT_EQ(v->lpFormat, nullptr);

  const AVICOMPRESSOPTIONS* a = audio->GetSaveOptions();
  EXPECT_EQ(a->fccType, streamtypeAUDIO);
  EXPECT_EQ(a->dwInterleaveEvery, 5u);
  EXPECT_EQ(a->dwFlags & AVICOMPRESSF_VALID, static_cast<DWORD>(AVICOMPRESSF_VALID));
  ASSERT_NE(a->lpFormat, nullptr);
  // The size has to be checked before the cast below, because the format is read as a
  // PCMWAVEFORMAT from a buffer of cbFormat bytes.
  ASSERT_GE(a->cbFormat, sizeof(PCMWAVEFORMAT));
  const auto* format = static_cast<const PCMWAVEFORMAT*>(a->lpFormat);
  EXPECT_EQ(format->wf.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format->wf.nChannels, 1);
  EXPECT_EQ(format->wf.nSamplesPerSec, static_cast<DWORD>(kRate));
  EXPECT_EQ(format->wBitsPerSample, 16);
}

TEST_F(StreamTest, ReadFormatGivesTheSizeAndTheFormat) {
  LONG size = 0;
  // With a null buffer the call reports the size needed. The second call passes that size in as
  // the room available in the buffer.
  ASSERT_EQ(audio->ReadFormat(nullptr, &size), CLIPERR_OK);
  ASSERT_GE(size, static_cast<LONG>(sizeof(PCMWAVEFORMAT)));
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  ASSERT_EQ(audio->ReadFormat(buffer.data(), &size), CLIPERR_OK);
  const auto* format = reinterpret_cast<const PCMWAVEFORMAT*>(buffer.data());
  EXPECT_EQ(format->wf.nSamplesPerSec, static_cast<DWORD>(kRate));
  EXPECT_EQ(format->wBitsPerSample, 16);
}

TEST_F(StreamTest, GetAVIStreamHandsOutTheCurrentStreamWithItsName) {
  PAVISTREAM pStream = nullptr;
  CString name;
  ASSERT_EQ(video->GetAVIStream(&pStream, name), CLIPERR_OK);
  AVISTREAMINFO info{};
  ASSERT_EQ(video->GetStreamInfo(&info), CLIPERR_OK);
  EXPECT_STREQ(name, info.szName);
  // The reference handed out is the caller's: the stream object keeps working after it goes.
  AVIStreamRelease(pStream);
  EXPECT_EQ(StreamFrames(video.get()), av.frames);
}

}  // namespace
