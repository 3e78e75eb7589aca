// The clip over generated AVI files: opening, edits across all streams through the AVI
// clipboard, undo and redo of the last clip-wide edit, and the all-or-nothing rule.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/CMAudioStream.h"
#include "engine/CMClip.h"
#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "engine/CMVideoStream.h"
#include "platform/avifile/avifile.h"
#include "platform/testsupport/avifile_seam.h"
#include "platform/testsupport/memory_seam.h"
#include "tests/engine/clip/clip_fixture.h"

using namespace cliptest;

namespace {

// Fixture for whole-clip tests. A test opens its own clips, edits them, reads the streams back
// through AVIFile and compares them with slices of ffmpeg's decoding. Video is counted in frames
// and audio in S(frames) samples, so that one pair of numbers describes the same time range in
// both streams. The AVI clipboard is shared by the whole process, which makes it the one state a
// test could leave for the next.
class ClipTest : public ::testing::Test {
 protected:
  // Pieces left on the clipboard would be found by the next test, and they also keep references to
  // the streams they were cut from.
  void TearDown() override { AVIClearClipboard(); }

  // A clip on the named source; the test fails when it does not open.
  static std::unique_ptr<CMClip> OpenClip(const std::string& source) {
    // Preset to a failure value, so that a constructor that stored no code would not pass for a
    // success. The check below is an EXPECT because gtest's fatal assertions need a function
    // returning void, so the clip is returned even when the open failed.
    int result = -1;
    auto clip = std::make_unique<CMClip>(GetSource(source).path.c_str(), &result);
    EXPECT_EQ(result, CLIPERR_OK) << source;
    return clip;
  }
  // Gives the first stream object of the type, or null when the clip has none, which is why the
  // code returned by GetStream can be dropped here. The object belongs to the clip and the tests
  // do not release it; it stays the same object across edits, undo and redo.
  static CMStream* Stream(CMClip& clip, DWORD fccType) {
    CMStream* pStream = nullptr;
    clip.GetStream(&pStream, fccType, 0);
    return pStream;
  }
  static CMStream* Video(CMClip& clip) { return Stream(clip, streamtypeVIDEO); }
  static CMStream* Audio(CMClip& clip) { return Stream(clip, streamtypeAUDIO); }

  // The clipboard file's streams: their types, frames and samples.
  struct Clipboard {
    std::vector<DWORD> types;
    Frames frames;
    Samples samples;
  };
  // Reads the clipboard back through a file interface of its own, independent of any clip. Without
  // a clipboard file the result is empty, so a comparison with expected frames fails instead of
  // crashing. With two streams of one type the later one would overwrite the earlier one's data,
  // while types would still list both.
  static Clipboard ReadClipboard() {
    Clipboard board;
    PAVIFILE pFile = nullptr;
    if (AVIGetFromClipboard(&pFile) != AVIERR_OK || !pFile) return board;
    AVIFILEINFO info{};
    AVIFileInfo(pFile, &info, sizeof(info));
    // Type 0 in AVIFileGetStream matches streams of any type, so i counts through all streams in
    // file order and types records that order.
    for (LONG i = 0; i < static_cast<LONG>(info.dwStreams); i++) {
      PAVISTREAM pStream = nullptr;
      if (AVIFileGetStream(pFile, &pStream, 0, i) != AVIERR_OK) break;
      AVISTREAMINFO streamInfo{};
      AVIStreamInfo(pStream, &streamInfo, sizeof(streamInfo));
      board.types.push_back(streamInfo.fccType);
      if (streamInfo.fccType == streamtypeVIDEO) board.frames = ReadFrames(pStream);
      if (streamInfo.fccType == streamtypeAUDIO) board.samples = ReadSamples(pStream);
      AVIStreamRelease(pStream);
    }
    AVIFileRelease(pFile);
    return board;
  }

  // Audio samples of n frames' time.
  static size_t S(size_t frames) { return frames * kSamplesPerFrame; }

  // The source most tests use: 30 frames and 44100 samples, both 2 s long. This is where the ends
  // 30 and S(30) in the expected slices come from.
  const Source& av = GetSource("av");
};

TEST_F(ClipTest, OpensOneStreamObjectPerVideoAndAudioStream) {
  auto clip = OpenClip("av");
  CMStream* video = Video(*clip);
  CMStream* audio = Audio(*clip);
  ASSERT_NE(dynamic_cast<CMVideoStream*>(video), nullptr);
  ASSERT_NE(dynamic_cast<CMAudioStream*>(audio), nullptr);
  EXPECT_EQ(StreamFrames(video), av.frames);
  EXPECT_EQ(StreamSamples(audio), av.samples);

  // Starts as a valid pointer, so that the null check after the failed lookup shows that GetStream
  // clears the output and does not merely leave it alone.
  CMStream* pStream = video;
  EXPECT_EQ(clip->GetStream(&pStream, streamtypeVIDEO, 1), CLIPERR_NOSTREAM);
  EXPECT_EQ(pStream, nullptr);
  EXPECT_EQ(clip->GetStream(&pStream, mmioFOURCC('t', 'x', 't', 's'), 0), CLIPERR_NOSTREAM);

  DWORD size = 0;
  ASSERT_EQ(clip->GetFrameSize(&size), CLIPERR_OK);
  // The frame size comes packed in one DWORD, with the width in the low word and the height in the
  // high word.
  EXPECT_EQ(LOWORD(size), 32);
  EXPECT_EQ(HIWORD(size), 24);
  CString path;
  ASSERT_EQ(clip->GetPathName(path), CLIPERR_OK);
  EXPECT_STREQ(path, av.path.c_str());
  EXPECT_EQ(clip->Open(av.path.c_str()), CLIPERR_ALREADYOPEN);
}

TEST_F(ClipTest, KeepsTheFileStreamOrder) {
  auto clip = OpenClip("audio_first");
  PAVIFILE pFile = nullptr;
  CString path;
  // The file made from the clip lists its streams in the clip's order, so reading it by index
  // shows whether the audio stayed in front. The caller owns the file and has to release it, as
  // well as the streams taken from it.
  ASSERT_EQ(clip->MakeAVIFile(&pFile, path), CLIPERR_OK);
  EXPECT_STREQ(path, GetSource("audio_first").path.c_str());
  const DWORD expected[] = {streamtypeAUDIO, streamtypeVIDEO};
  for (LONG i = 0; i < 2; i++) {
    PAVISTREAM pStream = nullptr;
    ASSERT_EQ(AVIFileGetStream(pFile, &pStream, 0, i), AVIERR_OK);
    AVISTREAMINFO info{};
    ASSERT_EQ(AVIStreamInfo(pStream, &info, sizeof(info)), AVIERR_OK);
    EXPECT_EQ(info.fccType, expected[i]);
    AVIStreamRelease(pStream);
  }
  AVIFileRelease(pFile);
}

TEST_F(ClipTest, FilesThatCannotBeOpenedGiveTheirCodes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(av.path).parent_path();
  const std::string missing = (dir / "missing.avi").string();
  const std::string unknown = (dir / "notes.xyz").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the clip tries to open it.
  std::ofstream(unknown) << "neither AVI nor WAV";
  const std::string truncated = (dir / "truncated.avi").string();
  {
    // The first 200 bytes of a good file keep the RIFF signature but not the whole content, so the
    // file is recognised as AVI and then fails while it is being read. The block closes the input
    // before the clips are opened.
    std::ifstream in(av.path, std::ios::binary);
    std::string head(200, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary) << head;
  }
  int result = -1;
  CMClip noFile(missing.c_str(), &result);
  EXPECT_EQ(result, CLIPERR_FILEOPEN);
  CMClip noHandler(unknown.c_str(), &result);
  EXPECT_EQ(result, CLIPERR_NOHANDLER);
  CMClip cutShort(truncated.c_str(), &result);
  // Either code is right, since it depends on whether the reader first notices a damaged structure
  // or a read that comes up short.
  EXPECT_TRUE(result == CLIPERR_BADFORMAT || result == CLIPERR_FILEREAD) << result;

  // A clip that did not open answers 8 everywhere, and opens later.
  const CMTimeValue t = FrameTime(1);
  CMStream* pStream = nullptr;
  DWORD size = 0;
  CString path;
  PAVIFILE pFile = nullptr;
  BOOL bAccepted = FALSE;
  EXPECT_EQ(noFile.GetStream(&pStream, streamtypeVIDEO, 0), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.GetFrameSize(&size), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.GetPathName(path), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.MakeAVIFile(&pFile, path), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Cut(&t, &t), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Copy(&t, &t), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Paste(&t, nullptr), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Delete(&t, &t), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Undo(), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.Redo(), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.SetShowTime(TRUE), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.SetShowFrameNumber(TRUE), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.AskSaveOptions(nullptr, &bAccepted), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.AddStream(&pStream, streamtypeVIDEO), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.RemoveStream(streamtypeVIDEO, 0), CLIPERR_NOTOPEN);
  EXPECT_EQ(noFile.RemoveStreamObject(nullptr), CLIPERR_NOTOPEN);
  EXPECT_FALSE(noFile.IsClipboardAVI());
  // The failed constructor left a usable object: a later Open on the same clip succeeds and gives
  // it streams.
  ASSERT_EQ(noFile.Open(av.path.c_str()), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(noFile)), av.frames);
}

TEST_F(ClipTest, RequiredArgumentsMustBeGiven) {
  auto clip = OpenClip("av");
  const CMTimeValue t = FrameTime(1);
  // Cut, Copy and Delete need both a start and a length. Paste needs the start alone, because a
  // null length has a meaning there: insert without replacing anything.
  EXPECT_EQ(clip->Cut(nullptr, &t), CLIPERR_BADARG);
  EXPECT_EQ(clip->Copy(&t, nullptr), CLIPERR_BADARG);
  EXPECT_EQ(clip->Paste(nullptr, &t), CLIPERR_BADARG);
  EXPECT_EQ(clip->Delete(&t, nullptr), CLIPERR_BADARG);
}

TEST_F(ClipTest, CutTakesTheRangeOutOfEveryStreamOntoTheClipboard) {
  auto clip = OpenClip("av");
  // Frames 5 to 9 at 15 fps are samples 7350 to 14699 at 1470 per frame. Taking them out leaves 25
  // frames and 36750 samples, and the clipboard gets the removed part of both streams.
  const CMTimeValue start = FrameTime(5);
  const CMTimeValue length = FrameTime(5);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  EXPECT_TRUE(clip->IsClipboardAVI());

  const Frames cutVideo = Join<Frame>({Slice(av.frames, 0, 5), Slice(av.frames, 10, 30)});
  const Samples cutAudio = Join<int16_t>({Slice(av.samples, 0, S(5)), Slice(av.samples, S(10), S(30))});
  EXPECT_EQ(StreamFrames(Video(*clip)), cutVideo);
  EXPECT_EQ(StreamSamples(Audio(*clip)), cutAudio);

  const Clipboard board = ReadClipboard();
  EXPECT_EQ(board.types, (std::vector<DWORD>{streamtypeVIDEO, streamtypeAUDIO}));
  EXPECT_EQ(board.frames, Slice(av.frames, 5, 10));
  EXPECT_EQ(board.samples, Slice(av.samples, S(5), S(10)));

  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)), av.frames);
  EXPECT_EQ(StreamSamples(Audio(*clip)), av.samples);
  // The clip keeps one step in each direction: a second undo in a row fails, and so does a second
  // redo.
  EXPECT_EQ(clip->Undo(), CLIPERR_FAILED);
  ASSERT_EQ(clip->Redo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)), cutVideo);
  EXPECT_EQ(StreamSamples(Audio(*clip)), cutAudio);
  EXPECT_EQ(clip->Redo(), CLIPERR_FAILED);
}

TEST_F(ClipTest, CopyLeavesTheStreamsAndFillsTheClipboard) {
  auto clip = OpenClip("av");
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(3);
  ASSERT_EQ(clip->Copy(&start, &length), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)), av.frames);
  EXPECT_FALSE(Video(*clip)->IsUndoAvailable());
  const Clipboard board = ReadClipboard();
  EXPECT_EQ(board.frames, Slice(av.frames, 0, 3));
  EXPECT_EQ(board.samples, Slice(av.samples, 0, S(3)));
  // Undo fails here although the copy succeeded, so a copy must not be recorded as the clip's last
  // edit.
  EXPECT_EQ(clip->Undo(), CLIPERR_FAILED);  // a copy is no edit
}

TEST_F(ClipTest, SnapsRangesDownToWholeFrames) {
  // From 0.10 s for 0.10 s at 15 fps: from 1/15 s for 2/15 s (the end, 0.20 s, is frame 3).
  auto clip = OpenClip("av");
  // Start and end are snapped, not start and length: 0.10 s is 1.5 frames and goes down to 1, the
  // end at 0.20 s is exactly 3, so two frames are cut. Truncating the length by itself would give
  // one frame. The audio follows the snapped times, samples 1470 to 4409, and so stays in step
  // with the video.
  const CMTimeValue start = Hundredths(10);
  const CMTimeValue length = Hundredths(10);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  EXPECT_TRUE(start == Hundredths(10));  // the caller's values stay as they were
  // The rate is checked as well, so that a caller's value rewritten to an equal time at the frame
  // rate would be noticed.
  EXPECT_EQ(start.GetRate(), 100);
  const Clipboard board = ReadClipboard();
  EXPECT_EQ(board.frames, Slice(av.frames, 1, 3));
  EXPECT_EQ(board.samples, Slice(av.samples, S(1), S(3)));
  EXPECT_EQ(StreamFrames(Video(*clip)), Join<Frame>({Slice(av.frames, 0, 1), Slice(av.frames, 3, 30)}));
  EXPECT_EQ(StreamSamples(Audio(*clip)), Join<int16_t>({Slice(av.samples, 0, S(1)), Slice(av.samples, S(3), S(30))}));
}

TEST_F(ClipTest, ClipWithoutVideoIsCutAtTheGivenTimes) {
  auto clip = OpenClip("audio_only");
  const Source& source = GetSource("audio_only");
  ASSERT_EQ(Video(*clip), nullptr);
  // With no video there are no frames to snap to, so 0.10 s is taken as it stands: 0.10 x 22050 =
  // 2205 and 0.20 x 22050 = 4410. Snapping to 15 fps would have started the cut at sample 1470.
  const CMTimeValue start = Hundredths(10);
  const CMTimeValue length = Hundredths(10);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  EXPECT_EQ(StreamSamples(Audio(*clip)),
            Join<int16_t>({Slice(source.samples, 0, 2205), Slice(source.samples, 4410, source.samples.size())}));
  EXPECT_EQ(ReadClipboard().samples, Slice(source.samples, 2205, 4410));
}

TEST_F(ClipTest, PasteInsertsTheClipboardIntoEveryStream) {
  const Source& other = GetSource("other");
  auto from = OpenClip("other");
  const CMTimeValue copyStart = FrameTime(2);
  const CMTimeValue copyLength = FrameTime(4);
  ASSERT_EQ(from->Copy(&copyStart, &copyLength), CLIPERR_OK);

  auto clip = OpenClip("av");
  const CMTimeValue at = FrameTime(10);
  // A null length inserts: the four copied frames go in before frame 10 and nothing is removed,
  // which gives 34 frames.
  ASSERT_EQ(clip->Paste(&at, nullptr), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)),
            Join<Frame>({Slice(av.frames, 0, 10), Slice(other.frames, 2, 6), Slice(av.frames, 10, 30)}));
  EXPECT_EQ(StreamSamples(Audio(*clip)), Join<int16_t>({Slice(av.samples, 0, S(10)), Slice(other.samples, S(2), S(6)),
                                                        Slice(av.samples, S(10), S(30))}));
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)), av.frames);
  EXPECT_EQ(StreamSamples(Audio(*clip)), av.samples);

  // With a length the clipboard replaces that range.
  const CMTimeValue replaced = FrameTime(3);
  // Frames 10 to 12 give way to the four frames of the clipboard, so the length is 30 - 3 + 4 =
  // 31, the value checked after the redo below. The replaced range and the pasted piece need not
  // have the same length.
  ASSERT_EQ(clip->Paste(&at, &replaced), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)),
            Join<Frame>({Slice(av.frames, 0, 10), Slice(other.frames, 2, 6), Slice(av.frames, 13, 30)}));
  EXPECT_EQ(StreamSamples(Audio(*clip)), Join<int16_t>({Slice(av.samples, 0, S(10)), Slice(other.samples, S(2), S(6)),
                                                        Slice(av.samples, S(13), S(30))}));
  // Replacing is a removal and an insertion in one, but it counts as one edit: a single undo takes
  // both back and a single redo brings both in again.
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  ASSERT_EQ(clip->Redo(), CLIPERR_OK);
  EXPECT_EQ(StreamLength(Video(*clip)), 31);
}

TEST_F(ClipTest, DeleteRemovesTheRangeFromEveryStreamWithUndo) {
  auto clip = OpenClip("av");
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(3);
  // Emptied first, so that the check after the delete shows that Delete itself puts nothing on the
  // clipboard.
  AVIClearClipboard();
  ASSERT_EQ(clip->Delete(&start, &length), CLIPERR_OK);
  EXPECT_FALSE(clip->IsClipboardAVI());
  EXPECT_EQ(StreamFrames(Video(*clip)), Slice(av.frames, 3, 30));
  EXPECT_EQ(StreamSamples(Audio(*clip)), Slice(av.samples, S(3), S(30)));
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)), av.frames);
  EXPECT_EQ(StreamSamples(Audio(*clip)), av.samples);
  ASSERT_EQ(clip->Redo(), CLIPERR_OK);
  EXPECT_EQ(StreamLength(Video(*clip)), 27);
  EXPECT_EQ(StreamLength(Audio(*clip)), static_cast<LONG>(S(27)));
}

TEST_F(ClipTest, CutBeyondTheAudioTouchesOnlyTheVideo) {
  const Source& source = GetSource("short_audio");  // 2 s of video, 1 s of audio
  auto clip = OpenClip("short_audio");
  CMStream* video = Video(*clip);
  CMStream* audio = Audio(*clip);
  ASSERT_EQ(source.samples.size(), S(15));

  // An earlier edit of both streams, so that the audio has a kept state of its own.
  const CMTimeValue first = FrameTime(0);
  // Both streams now hold a kept state from this delete. If the clip's undo went to all streams
  // that have something to undo, undoing the cut further down would also bring back the audio of
  // the first frame. The clip therefore has to know which streams its last edit changed.
  const CMTimeValue one = FrameTime(1);
  ASSERT_EQ(clip->Delete(&first, &one), CLIPERR_OK);
  const Samples audioAfterDelete = Slice(source.samples, S(1), S(15));

  // After the delete the audio ends at frame 14, so a range from frame 20 to 25 lies wholly behind
  // it. The edit still succeeds: the audio is left out, both of the change and of the clipboard.
  const CMTimeValue start = FrameTime(20);
  const CMTimeValue length = FrameTime(5);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  // One frame is already gone from the front, so frame n of the clip is frame n + 1 of the source:
  // cutting 20 to 24 removes source frames 21 to 25.
  const Frames cutVideo = Join<Frame>({Slice(source.frames, 1, 21), Slice(source.frames, 26, 30)});
  EXPECT_EQ(StreamFrames(video), cutVideo);
  EXPECT_EQ(StreamSamples(audio), audioAfterDelete);
  EXPECT_EQ(ReadClipboard().types, std::vector<DWORD>{streamtypeVIDEO});

  // Undo and redo switch the video alone; the audio keeps the delete and its undo.
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video), Slice(source.frames, 1, 30));
  EXPECT_EQ(StreamSamples(audio), audioAfterDelete);
  EXPECT_TRUE(audio->IsUndoAvailable());
  ASSERT_EQ(clip->Redo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video), cutVideo);
  EXPECT_EQ(StreamSamples(audio), audioAfterDelete);

  // The audio's own kept state still undoes the delete.
  ASSERT_EQ(audio->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamSamples(audio), source.samples);
}

TEST_F(ClipTest, PasteAfterTheEndOfAStreamPastesAtItsEnd) {
  const Source& source = GetSource("short_audio");
  auto clip = OpenClip("short_audio");
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(2);
  ASSERT_EQ(clip->Copy(&start, &length), CLIPERR_OK);
  // A single stream refuses a start behind its end, so the clip has to move the position for the
  // audio. The video takes the piece at frame 25 and the audio at its own end, sample 22050, so
  // the two pasted parts no longer begin at the same time.
  const CMTimeValue at = FrameTime(25);  // past the audio's end at frame 15
  ASSERT_EQ(clip->Paste(&at, nullptr), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(Video(*clip)),
            Join<Frame>({Slice(source.frames, 0, 25), Slice(source.frames, 0, 2), Slice(source.frames, 25, 30)}));
  EXPECT_EQ(StreamSamples(Audio(*clip)), Join<int16_t>({source.samples, Slice(source.samples, 0, S(2))}));
}

TEST_F(ClipTest, FailingLaterStreamRestoresTheEarlierOnes) {
  // The clipboard's video fits, its audio (another rate) needs a conversion, for which memory is
  // too short.
  auto from = OpenClip("other_rate");
  const CMTimeValue copyStart = FrameTime(0);
  const CMTimeValue copyLength = FrameTime(5);
  ASSERT_EQ(from->Copy(&copyStart, &copyLength), CLIPERR_OK);

  auto clip = OpenClip("av");
  const CMTimeValue first = FrameTime(0);
  const CMTimeValue one = FrameTime(1);
  // This edit gives both streams a kept state before the failing paste, which is what the last
  // undo in this test asks about.
  ASSERT_EQ(clip->Delete(&first, &one), CLIPERR_OK);
  const Frames videoBefore = Slice(av.frames, 1, 30);
  const Samples audioBefore = Slice(av.samples, S(1), S(30));

  const CMTimeValue at = FrameTime(5);
  const CMTimeValue replaced = FrameTime(2);
  // Runs the failure for an insertion and for a replacement. The cast gives both list elements the
  // same type, without which the loop's list would not compile.
  for (const CMTimeValue* pLength : {static_cast<const CMTimeValue*>(nullptr), &replaced}) {
    {
      // The memory limit ends with this block. Reading the streams back below allocates far more
      // than 16 KB and would fail under it.
      kv::test::ScopedAllocPolicy policy;
      kv::test::SetGlobalAllocCap(16 * 1024);
      EXPECT_EQ(clip->Paste(&at, pLength), CLIPERR_FAILED);
    }
    EXPECT_EQ(StreamFrames(Video(*clip)), videoBefore);
    EXPECT_EQ(StreamSamples(Audio(*clip)), audioBefore);
    EXPECT_EQ(StreamLength(Video(*clip)), 29);
    // The video had already taken the paste when the audio failed. Rolling it back must not leave
    // the half-finished paste behind as something to redo.
    EXPECT_FALSE(Video(*clip)->IsRedoAvailable());
  }
  // The streams no longer hold the delete's kept states, so the clip has nothing to undo.
  EXPECT_EQ(clip->Undo(), CLIPERR_FAILED);
  EXPECT_EQ(StreamFrames(Video(*clip)), videoBefore);
  EXPECT_EQ(StreamSamples(Audio(*clip)), audioBefore);
}

TEST_F(ClipTest, PasteOfAnotherFrameSizeIsRefused) {
  // Audio comes first here, so the audio pastes before the video refuses.
  const Source& source = GetSource("audio_first");
  auto from = OpenClip("big");  // 64 x 48 video, audio in the same format
  const CMTimeValue copyStart = FrameTime(0);
  const CMTimeValue copyLength = FrameTime(5);
  ASSERT_EQ(from->Copy(&copyStart, &copyLength), CLIPERR_OK);

  auto clip = OpenClip("audio_first");
  const CMTimeValue at = FrameTime(5);
  // The conversion finds the sizes different through the drawing library.
  theEngine.m_pDrawBinder = new CMDrawBinder();
  EXPECT_EQ(clip->Paste(&at, nullptr), CLIPERR_PASTESIZE);
  delete theEngine.m_pDrawBinder;
  theEngine.m_pDrawBinder = nullptr;
  EXPECT_EQ(StreamFrames(Video(*clip)), source.frames);
  EXPECT_EQ(StreamSamples(Audio(*clip)), source.samples);
  // The audio was pasted and then restored, so it must look untouched, with no kept state of the
  // abandoned paste.
  EXPECT_FALSE(Audio(*clip)->IsUndoAvailable());
}

TEST_F(ClipTest, ClipboardCarriesAClipFromOneFileToAnother) {
  const Source& other = GetSource("other");
  auto from = OpenClip("other");
  const CMTimeValue start = FrameTime(3);
  const CMTimeValue length = FrameTime(6);
  ASSERT_EQ(from->Cut(&start, &length), CLIPERR_OK);
  from.reset();  // the clipboard outlives the clip it came from

  auto clip = OpenClip("av");
  EXPECT_TRUE(clip->IsClipboardAVI());
  const CMTimeValue at = FrameTime(0);
  const CMTimeValue replaced = FrameTime(2);
  ASSERT_EQ(clip->Paste(&at, &replaced), CLIPERR_OK);
  // Six frames take the place of the first two, so the clip is now 30 - 2 + 6 = 34 frames long,
  // the length that the failing paste below must leave as it is.
  EXPECT_EQ(StreamFrames(Video(*clip)), Join<Frame>({Slice(other.frames, 3, 9), Slice(av.frames, 2, 30)}));
  EXPECT_EQ(StreamSamples(Audio(*clip)),
            Join<int16_t>({Slice(other.samples, S(3), S(9)), Slice(av.samples, S(2), S(30))}));

  // Without a clipboard the paste fails at the first stream and changes nothing.
  AVIClearClipboard();
  EXPECT_FALSE(clip->IsClipboardAVI());
  const CMTimeValue later = FrameTime(7);
  EXPECT_EQ(clip->Paste(&later, &replaced), CLIPERR_FAILED);
  EXPECT_EQ(StreamLength(Video(*clip)), 34);
  EXPECT_EQ(StreamLength(Audio(*clip)), static_cast<LONG>(S(34)));
}

TEST_F(ClipTest, MakeAVIFileHoldsTheEditedStreams) {
  auto clip = OpenClip("av");
  const CMTimeValue start = FrameTime(10);
  const CMTimeValue length = FrameTime(10);
  ASSERT_EQ(clip->Delete(&start, &length), CLIPERR_OK);
  PAVIFILE pFile = nullptr;
  CString path;
  ASSERT_EQ(clip->MakeAVIFile(&pFile, path), CLIPERR_OK);
  ASSERT_NE(pFile, nullptr);
  PAVISTREAM pVideo = nullptr;
  PAVISTREAM pAudio = nullptr;
  // Asking by type with index 0 finds the stream wherever it stands in the file. Each stream
  // returned is a reference of its own and is released besides the file.
  ASSERT_EQ(AVIFileGetStream(pFile, &pVideo, streamtypeVIDEO, 0), AVIERR_OK);
  ASSERT_EQ(AVIFileGetStream(pFile, &pAudio, streamtypeAUDIO, 0), AVIERR_OK);
  // Later edits of the clip do not reach the file already made.
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(ReadFrames(pVideo), Join<Frame>({Slice(av.frames, 0, 10), Slice(av.frames, 20, 30)}));
  EXPECT_EQ(ReadSamples(pAudio), Join<int16_t>({Slice(av.samples, 0, S(10)), Slice(av.samples, S(20), S(30))}));
  AVIStreamRelease(pVideo);
  AVIStreamRelease(pAudio);
  AVIFileRelease(pFile);
}

TEST_F(ClipTest, CloseReportsReferencesLeftOnTheFile) {
  auto clip = OpenClip("av");
  EXPECT_EQ(clip->Close(), CLIPERR_OK);
  EXPECT_EQ(clip->Undo(), CLIPERR_NOTOPEN);

  // A player's file and the clipboard's pieces keep the file's streams.
  ASSERT_EQ(clip->Open(av.path.c_str()), CLIPERR_OK);
  PAVIFILE pFile = nullptr;
  CString path;
  ASSERT_EQ(clip->MakeAVIFile(&pFile, path), CLIPERR_OK);
  // CLIPERR_CLOSEFAIL is a report, not a refusal: the clip is closed all the same, as the
  // successful Open that follows shows. The file made earlier is still the caller's to release.
  EXPECT_EQ(clip->Close(), CLIPERR_CLOSEFAIL);
  AVIFileRelease(pFile);

  ASSERT_EQ(clip->Open(av.path.c_str()), CLIPERR_OK);
  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(3);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  EXPECT_EQ(clip->Close(), CLIPERR_CLOSEFAIL);
  EXPECT_EQ(ReadClipboard().frames, Slice(av.frames, 0, 3));  // the pieces outlive the clip
}

TEST_F(ClipTest, AskSaveOptionsHandsEveryStreamsOptionsToTheDialog) {
  // Declared before the clip, so that it is destroyed after it and the seams stay in place for the
  // clip's whole life.
  kv::test::ScopedAviSeams seams;
  auto clip = OpenClip("av");
  kv::test::SaveOptionsAnswer answer;
  answer.accept = TRUE;
  AVICOMPRESSOPTIONS uncompressed{};
  uncompressed.fccType = streamtypeVIDEO;
  uncompressed.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  answer.options = {uncompressed};  // the video's record only
  kv::test::AnswerSaveOptions(answer);

  BOOL bAccepted = FALSE;
  ASSERT_EQ(clip->AskSaveOptions(nullptr, &bAccepted), CLIPERR_OK);
  EXPECT_TRUE(bAccepted);
  // The dialog is asked once for the whole clip with both streams, not once per stream.
  ASSERT_EQ(kv::test::SaveOptionsCalls().size(), 1u);
  EXPECT_EQ(kv::test::SaveOptionsCalls()[0].flags,
            static_cast<UINT>(ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_PREVIEW));
  EXPECT_EQ(kv::test::SaveOptionsCalls()[0].streams, 2);
  // The dialog wrote into the stream objects' own records.
  EXPECT_EQ(Video(*clip)->GetSaveOptions()->fccHandler, mmioFOURCC('D', 'I', 'B', ' '));
  // The answer carries no record for the audio, so its default interleave of 5 is still there.
  EXPECT_EQ(Audio(*clip)->GetSaveOptions()->dwInterleaveEvery, 5u);

  answer.accept = FALSE;
  kv::test::AnswerSaveOptions(answer);
  // Declining is not an error: the code is CLIPERR_OK and the flag alone tells the caller not to
  // save. The flag still holds TRUE from the first call, so this also shows that it is written on
  // a refusal.
  ASSERT_EQ(clip->AskSaveOptions(nullptr, &bAccepted), CLIPERR_OK);
  EXPECT_FALSE(bAccepted);
}

TEST_F(ClipTest, StreamsAreAddedOnlyOfKnownTypesAndRemoved) {
  auto clip = OpenClip("av");
  CMStream* pStream = nullptr;
  EXPECT_EQ(clip->AddStream(&pStream, mmioFOURCC('t', 'x', 't', 's')), CLIPERR_BADTYPE);
  EXPECT_EQ(clip->AddStream(&pStream, streamtypeVIDEO), CLIPERR_FAILED);  // the file is open for reading
  EXPECT_EQ(pStream, nullptr);

  const CMTimeValue start = FrameTime(0);
  const CMTimeValue length = FrameTime(4);
  ASSERT_EQ(clip->Cut(&start, &length), CLIPERR_OK);
  CMStream* video = Video(*clip);
  EXPECT_EQ(clip->RemoveStream(streamtypeAUDIO, 3), CLIPERR_OK);  // none: nothing happens
  ASSERT_NE(Audio(*clip), nullptr);
  // The audio took part in the cut, which is still the clip's last edit. Removing it must also
  // take it out of that record, or the next undo would reach for a stream that is gone.
  EXPECT_EQ(clip->RemoveStream(streamtypeAUDIO, 0), CLIPERR_OK);
  EXPECT_EQ(clip->GetStream(&pStream, streamtypeAUDIO, 0), CLIPERR_NOSTREAM);
  // Undo now switches the remaining stream.
  ASSERT_EQ(clip->Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(video), av.frames);

  CMVideoStream foreign(static_cast<PAVISTREAM>(nullptr));
  EXPECT_EQ(clip->RemoveStreamObject(&foreign), CLIPERR_FAILED);
  EXPECT_EQ(clip->RemoveStreamObject(video), CLIPERR_OK);
  EXPECT_EQ(Video(*clip), nullptr);
  // The undo above had made a redo possible, but the last stream that took part in the edit has
  // been removed, so nothing is left to redo.
  EXPECT_EQ(clip->Redo(), CLIPERR_FAILED);
}

TEST_F(ClipTest, FrameSizeBeyondTheLimitIsRefused) {
  // The same clip with the file header's width set to 32768.
  namespace fs = std::filesystem;
  std::ifstream in(av.path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t avih = bytes.find("avih");
  ASSERT_NE(avih, std::string::npos);
  // Behind the four characters of the id come four bytes of chunk size, then the header itself, so
  // the width sits 8 + 32 = 40 bytes after the match. The match has to be checked first, since
  // adding to npos would give a wrong index for the write below.
  const size_t width = avih + 8 + 32;  // dwWidth follows eight DWORDs of the header
  const uint32_t wide = 32768;
  std::memcpy(&bytes[width], &wide, sizeof(wide));
  const std::string path = (fs::path(av.path).parent_path() / "wide.avi").string();
  std::ofstream(path, std::ios::binary) << bytes;

  int result = -1;
  CMClip clip(path.c_str(), &result);
  // The clip opens in spite of the width; the limit applies when the size is asked for. 32768
  // would still fit into an unsigned 16-bit word, so it is not the packing into a DWORD that rules
  // it out.
  ASSERT_EQ(result, CLIPERR_OK);
  DWORD size = 0;
  EXPECT_EQ(clip.GetFrameSize(&size), CLIPERR_FAILED);
}

}  // namespace
