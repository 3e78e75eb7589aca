// Editable streams: cut, copy, paste and clone over segments of their sources, the paste rules,
// the lifetime of sources, and the AVI clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/avifile/avifile.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

// The library is opened once for the whole suite, while googletest makes a new fixture, and so a
// new directory, for each test.
class Editing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }
  // The clipboard outlives a test. A file left on it would break the test that expects to find it
  // empty, and would keep its sources open.
  void TearDown() override { AVIClearClipboard(); }

  // A 4 x 2 video file whose frame i is filled with the byte `first + i`.
  std::string Video(const std::string& name, int frames, uint8_t first, int width = 4, uint16_t bits = 24) {
    Bytes movi = Id("movi"), idx;
    // WIDTHBYTES rounds a row up to four bytes: 4 pixels of 24 bits give 12 and a frame of 24
    // bytes, 8 pixels give 48, and 4 pixels of 8 bits give 8.
    const uint32_t size = static_cast<uint32_t>(WIDTHBYTES(width * bits) * 2);
    for (int i = 0; i < frames; ++i) {
      // Has to come before the chunk is appended: the size of movi at this moment is the offset of
      // the new chunk, 4 for the first frame.
      Append(idx, Idx1Entry("00db", 0x10, static_cast<uint32_t>(movi.size()), size));
      Append(movi, Chunk("00db", Bytes(size, static_cast<uint8_t>(first + i))));
    }
    Bytes format = Bih({.width = width, .bits = bits});
    // An 8-bit format needs 256 palette entries of four bytes, which makes it 1064 bytes long.
    if (bits == 8) Append(format, Zeros(1024));
    Bytes file = List("RIFF", "AVI ",
                      {List("LIST", "hdrl", {Avih(1), List("LIST", "strl", {Strh({}), Chunk("strf", format)})}),
                       Chunk("LIST", movi), Chunk("idx1", idx)});
    WriteFile(dir / name, file);
    return dir / name;
  }
  std::string Wave(const std::string& name, const Bytes& fmt, size_t bytes, uint8_t fill) {
    WriteFile(dir / name, List("RIFF", "WAVE", {Chunk("fmt ", fmt), Chunk("data", Bytes(bytes, fill))}));
    return dir / name;
  }
  // The caller owns the reference returned. A failed open is recorded but does not stop the test,
  // and gives null.
  static PAVISTREAM Open(const std::string& path, DWORD type = 0) {
    PAVISTREAM s = nullptr;
    EXPECT_EQ(AVIStreamOpenFromFile(&s, path.c_str(), type, 0, OF_READ, nullptr), AVIERR_OK) << path;
    return s;
  }
  // The result keeps its own reference to the source, so callers may pass a temporary Ref that
  // lets go at once.
  static PAVISTREAM Editable(PAVISTREAM source) {
    PAVISTREAM e = nullptr;
    EXPECT_EQ(CreateEditableStream(&e, source), AVIERR_OK);
    return e;
  }
  // The first byte of every frame: which frame of which file it is.
  static std::string Frames(PAVISTREAM s) {
    std::string out;
    for (LONG i = 0; i < AVIStreamLength(s); ++i) {
      // Room for the largest frame Video makes here, 48 bytes. It is cleared for each frame, so a
      // failed read shows as a zero byte and not as the letter before.
      uint8_t buf[64] = {};
      LONG bytes = 0;
      EXPECT_EQ(AVIStreamRead(s, i, 1, buf, sizeof buf, &bytes, nullptr), AVIERR_OK);
      out += static_cast<char>(buf[0]);
    }
    return out;
  }

  TempDir dir;
};

TEST_F(Editing, CutCopyPasteAndClone) {
  Ref<IAVIStream> src(Open(Video("a.avi", 8, 'a')));
  Ref<IAVIStream> e(Editable(src));
  EXPECT_EQ(Frames(e), "abcdefgh");
  // Takes frames 2, 3 and 4, which are c, d and e. The cut frames move to piece and the rest
  // closes up.
  LONG start = 2, length = 3;
  Ref<IAVIStream> piece;
  ASSERT_EQ(EditStreamCut(e, &start, &length, &piece), AVIERR_OK);
  EXPECT_EQ(Frames(e), "abfgh");
  EXPECT_EQ(Frames(piece), "cde");
  EXPECT_EQ(AVIStreamLength(e), 5);
  EXPECT_EQ(InfoOf(e).dwLength, 5u);
  Ref<IAVIStream> undo;
  ASSERT_EQ(EditStreamClone(e, &undo), AVIERR_OK);
  // The paste goes in before frame 1, and the length of -1 takes the source up to its end.
  LONG pos = 1, pasted = 0;
  ASSERT_EQ(EditStreamPaste(e, &pos, &pasted, piece, 0, -1), AVIERR_OK);
  EXPECT_EQ(pasted, 3);
  EXPECT_EQ(Frames(e), "acdebfgh");
  EXPECT_EQ(Frames(undo), "abfgh");  // a clone is not changed by edits of the other
  // Ranges are held to the stream and written back.
  start = 6;
  // Only two of the eight frames are left from 6 on, so the length comes back as 2.
  length = 100;
  Ref<IAVIStream> copy;
  ASSERT_EQ(EditStreamCopy(e, &start, &length, &copy), AVIERR_OK);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Frames(copy), "gh");
  EXPECT_EQ(Frames(e), "acdebfgh");
  pos = 100;
  ASSERT_EQ(EditStreamPaste(e, &pos, &pasted, copy, 0, -1), AVIERR_OK);  // past the end: at the end
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(Frames(e), "acdebfghgh");
  pos = 0;
  // Five frames are asked for from 6, but the source ends after g and h.
  ASSERT_EQ(EditStreamPaste(e, &pos, &pasted, src, 6, 5), AVIERR_OK);  // a range of a plain stream
  EXPECT_EQ(pasted, 2);
  EXPECT_EQ(Frames(e), "ghacdebfghgh");
  ASSERT_EQ(EditStreamPaste(e, &pos, &pasted, src, 3, 0), AVIERR_OK);  // nothing, and still fine
  EXPECT_EQ(pasted, 0);
  EXPECT_EQ(AVIStreamLength(e), 12);
  start = -1;
  EXPECT_EQ(EditStreamCut(e, &start, &length, &piece), AVIERR_BADPARAM);
  EXPECT_EQ(EditStreamCut(src, &start, &length, &piece), AVIERR_UNSUPPORTED);  // a file stream is not editable
  // Position 12 is the end of the stream, where a read is no error; a position below the start is.
  EXPECT_EQ(AVIStreamRead(e, 12, 1, nullptr, 0, nullptr, nullptr), AVIERR_OK);
  EXPECT_EQ(AVIStreamRead(e, -1, 1, nullptr, 0, nullptr, nullptr), AVIERR_BADPARAM);
}

TEST_F(Editing, PasteRefusesWhatDoesNotFit) {
  Ref<IAVIStream> video(Editable(Ref<IAVIStream>(Open(Video("v.avi", 3, 'a')))));
  struct Case {
    const char* name;
    std::string path;
    HRESULT expected;
  };
  const Bytes base = Pcm(2, 22050, 16);
  // Width must agree but depth need not, since each segment keeps its own format.
  const Case videoCases[] = {
      {"same size, other depth", Video("d8.avi", 2, 'x', 4, 8), AVIERR_OK},
      {"other width", Video("w.avi", 2, 'x', 8), AVIERR_UNSUPPORTED},
      {"audio", Wave("a.wav", base, 40, 0), AVIERR_UNSUPPORTED},
  };
  for (const Case& c : videoCases) {
    Ref<IAVIStream> s(Open(c.path));
    // Set anew each time, because a paste writes both values back.
    LONG pos = 0, len = 0;
    EXPECT_EQ(EditStreamPaste(video, &pos, &len, s, 0, -1), c.expected) << c.name;
  }
  // Audio: tag, channels, rate, bits and block alignment must agree; the record's size need not.
  Ref<IAVIStream> audio(Editable(Ref<IAVIStream>(Open(Wave("base.wav", Cat({base, U16(0)}), 400, 1)))));
  // Each refused wave is base with one argument changed, so a paste that is let through names the
  // field that was not compared.
  const Case audioCases[] = {
      {"16-byte record into an 18-byte one", Wave("s.wav", base, 40, 2), AVIERR_OK},
      {"other tag", Wave("t.wav", Pcm(2, 22050, 16, 3), 40, 2), AVIERR_UNSUPPORTED},
      {"other channels", Wave("c.wav", Pcm(1, 22050, 16), 40, 2), AVIERR_UNSUPPORTED},
      {"other rate", Wave("r.wav", Pcm(2, 11025, 16), 40, 2), AVIERR_UNSUPPORTED},
      {"other bits", Wave("b.wav", Pcm(2, 22050, 8), 40, 2), AVIERR_UNSUPPORTED},
      {"video", Video("vv.avi", 2, 'x'), AVIERR_UNSUPPORTED},
  };
  for (const Case& c : audioCases) {
    Ref<IAVIStream> s(Open(c.path));
    LONG pos = 0, len = 0;
    EXPECT_EQ(EditStreamPaste(audio, &pos, &len, s, 0, -1), c.expected) << c.name;
  }
  // At four bytes a sample the 400 bytes are 100 samples. The exact sum also shows that the
  // refused pastes added nothing.
  EXPECT_EQ(AVIStreamLength(audio), 110);  // 100 samples and the 10 pasted
}

TEST_F(Editing, PastedSegmentsKeepTheirFormats) {
  Ref<IAVIStream> e(Editable(Ref<IAVIStream>(Open(Video("v.avi", 3, 'a')))));
  Ref<IAVIStream> eight(Open(Video("d8.avi", 2, 7, 4, 8)));
  LONG pos = 1, len = 0;
  // The stream is now frame 0 in 24 bits, frames 1 and 2 in 8 bits, and frames 3 and 4 in 24 bits.
  ASSERT_EQ(EditStreamPaste(e, &pos, &len, eight, 0, -1), AVIERR_OK);
  EXPECT_EQ(FormatOf(e, 0).size(), 40u);
  EXPECT_EQ(FormatOf(e, 1).size(), 1064u);
  EXPECT_EQ(FormatOf(e, 3).size(), 40u);
  EXPECT_TRUE(InfoOf(e).dwFlags & AVISTREAMINFO_FORMATCHANGES);
  // A format search finds the first frame of a run: back from 2 the run starts at 1, forward the
  // next starts at 3, and after 4 there is none.
  EXPECT_EQ(AVIStreamFindSample(e, 2, FIND_PREV | FIND_FORMAT), 1);
  EXPECT_EQ(AVIStreamFindSample(e, 2, FIND_NEXT | FIND_FORMAT), 3);
  EXPECT_EQ(AVIStreamFindSample(e, 4, FIND_NEXT | FIND_FORMAT), -1);
  // Frames decode segment by segment, each in its own format.
  PGETFRAME frames = AVIStreamGetFrameOpen(e, nullptr);
  ASSERT_NE(frames, nullptr);
  for (auto [frame, bits] : {std::pair{0, 24}, {1, 8}, {2, 8}, {3, 24}}) {
    auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, frame));
    ASSERT_NE(dib, nullptr) << frame;
    EXPECT_EQ(dib->biBitCount, bits) << frame;
  }
  EXPECT_EQ(AVIStreamGetFrame(frames, 5), nullptr);
  AVIStreamGetFrameClose(frames);
}

// Works with plain pointers instead of Ref, because the counts returned by the releases are what
// it checks.
TEST_F(Editing, SourcesStayAliveWhilePastedDataRefersToThem) {
  const std::string path = Video("a.avi", 4, 'a');
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM src = nullptr;
  ASSERT_EQ(AVIFileGetStream(file, &src, 0, 0), AVIERR_OK);
  EXPECT_EQ(AVIFileRelease(file), 1u);  // the stream still holds the file
  PAVISTREAM e = Editable(src);
  EXPECT_EQ(AVIStreamRelease(src), 1u);  // the editable stream holds the source
  LONG start = 1, length = 2;
  PAVISTREAM piece = nullptr;
  ASSERT_EQ(EditStreamCut(e, &start, &length, &piece), AVIERR_OK);
  // From here on piece alone keeps the source, and through it the file, open.
  AVIStreamRelease(e);
  std::filesystem::remove(path);  // the open file stays readable
  EXPECT_EQ(Frames(piece), "bc");

  // A stream pasted into another keeps its data after every other holder let go of it.
  Ref<IAVIStream> target(Editable(Ref<IAVIStream>(Open(Video("b.avi", 2, 'x')))));
  LONG pos = 1, pasted = 0;
  ASSERT_EQ(EditStreamPaste(target, &pos, &pasted, piece, 0, -1), AVIERR_OK);
  // A count of 0 shows that the target took no reference to piece itself. It holds the source
  // behind it, which is why the frames can still be read.
  EXPECT_EQ(AVIStreamRelease(piece), 0u);
  EXPECT_EQ(Frames(target), "xbcy");
}

// An editable stream made from nothing has no type yet. The first paste gives it the type and
// format of its source, and from then on the usual rules apply, so video is refused at the end.
TEST_F(Editing, EmptyStreamsTakeTheirFirstPaste) {
  Ref<IAVIStream> e;
  ASSERT_EQ(CreateEditableStream(&e, nullptr), AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(e), 0);
  Ref<IAVIStream> a(Open(Wave("a.wav", Pcm(1, 8000, 8), 50, 9)));
  LONG pos = 0, len = 0;
  ASSERT_EQ(EditStreamPaste(e, &pos, &len, a, 10, 20), AVIERR_OK);
  AVISTREAMINFO si = InfoOf(e);
  EXPECT_EQ(si.fccType, streamtypeAUDIO);
  EXPECT_EQ(si.dwLength, 20u);
  EXPECT_EQ(si.dwSampleSize, 1u);
  EXPECT_EQ(ReadAll(e), Bytes(20, 9));
  Ref<IAVIStream> v(Open(Video("v.avi", 2, 'a')));
  EXPECT_EQ(EditStreamPaste(e, &pos, &len, v, 0, -1), AVIERR_UNSUPPORTED);
}

TEST_F(Editing, AudioReadsRunAcrossSegments) {
  Ref<IAVIStream> e(Editable(Ref<IAVIStream>(Open(Wave("a.wav", Pcm(1, 8000, 16), 20, 1)))));
  Ref<IAVIStream> b(Open(Wave("b.wav", Pcm(1, 8000, 16), 8, 2)));
  LONG pos = 5, len = 0;
  // Samples are two bytes, so this puts 4 samples of value 2 between two runs of 5 samples of
  // value 1, 14 in all.
  ASSERT_EQ(EditStreamPaste(e, &pos, &len, b, 0, -1), AVIERR_OK);
  uint8_t buf[28];
  LONG bytes = 0, samples = 0;
  ASSERT_EQ(AVIStreamRead(e, 3, 100, buf, sizeof buf, &bytes, &samples), AVIERR_OK);
  // From sample 3 there are 2 left in the first run, then 4, then 5.
  EXPECT_EQ(samples, 11);
  EXPECT_EQ(bytes, 22);
  EXPECT_EQ(Bytes(buf, buf + 22), Cat({Bytes(4, 1), Bytes(8, 2), Bytes(10, 1)}));
  ASSERT_EQ(AVIStreamRead(e, 0, 100, buf, 7, &bytes, &samples), AVIERR_OK);  // what fits, in whole samples
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(AVIStreamRead(e, 0, 100, nullptr, 0, &bytes, &samples), AVIERR_OK);
  // Without a buffer the read reports the size needed, held to the 14 samples that exist and not
  // to the 100 asked for.
  EXPECT_EQ(bytes, 28);
  // One byte cannot hold a single two-byte sample, which is an error and not an empty read.
  EXPECT_EQ(AVIStreamRead(e, 0, 1, buf, 1, &bytes, &samples), AVIERR_BUFFERTOOSMALL);
}

TEST_F(Editing, KeyFramesAreSoughtWithinEachSegment) {
  const std::string path = dir / "cvid.avi";
  ASSERT_TRUE(Shell("ffmpeg -v error " + VideoSource(32, 24, 15, 9) + " -c:v cinepak -g 4 " + Quote(path)));
  Ref<IAVIStream> src(Open(path));
  // Makes sure that the encoder put key frames at 0 and 4, because the positions below are worked
  // out from them.
  ASSERT_EQ(AVIStreamFindSample(src, 3, FIND_PREV | FIND_KEY), 0);
  ASSERT_EQ(AVIStreamFindSample(src, 5, FIND_PREV | FIND_KEY), 4);
  // An editable stream of frames 2..7 of the source, then 0..1: its first frame is no key frame.
  Ref<IAVIStream> e;
  ASSERT_EQ(CreateEditableStream(&e, nullptr), AVIERR_OK);
  LONG pos = 0, len = 0;
  ASSERT_EQ(EditStreamPaste(e, &pos, &len, src, 2, 6), AVIERR_OK);
  pos = 6;
  ASSERT_EQ(EditStreamPaste(e, &pos, &len, src, 0, 2), AVIERR_OK);
  // Position 1 is source frame 3, whose key frame 0 lies before the part that was pasted, so the
  // search finds none.
  EXPECT_EQ(AVIStreamFindSample(e, 1, FIND_PREV | FIND_KEY), -1);
  EXPECT_EQ(AVIStreamFindSample(e, 1, FIND_NEXT | FIND_KEY), 2);  // source frame 4
  // Position 5 is source frame 7. The next key frame of the source would be outside the segment,
  // so the search goes on to source frame 0 at position 6.
  EXPECT_EQ(AVIStreamFindSample(e, 5, FIND_NEXT | FIND_KEY), 6);  // the next segment's first
  EXPECT_EQ(AVIStreamFindSample(e, 7, FIND_PREV | FIND_KEY), 6);
  // Decoding still starts at the source's own key frame: every frame equals ffmpeg's.
  Bytes expected = FfmpegFrames(path);
  const size_t frame = 32 * 24 * 3;
  PGETFRAME frames = AVIStreamGetFrameOpen(e, reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT));
  ASSERT_NE(frames, nullptr);
  // Maps a position in the edited stream to its source frame: position 0 shows frame 2, so its
  // picture starts 2 * 2304 bytes into the expected data.
  const int order[] = {2, 3, 4, 5, 6, 7, 0, 1};
  // Jumping back and between segments keeps the decoder from getting by on the frame it decoded
  // last.
  for (int i : {7, 0, 1, 2, 5, 6, 3, 4}) {  // out of order on purpose
    void* dib = AVIStreamGetFrame(frames, i);
    ASSERT_NE(dib, nullptr) << i;
    Bytes got = DibToTopDown(dib);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + order[i] * frame)) << i;
  }
  AVIStreamGetFrameClose(frames);
}

TEST_F(Editing, InfoAndNames) {
  Ref<IAVIStream> e(Editable(Ref<IAVIStream>(Open(Video("v.avi", 2, 'a')))));
  ASSERT_EQ(EditStreamSetName(e, "Clip Video #1"), AVIERR_OK);
  EXPECT_STREQ(InfoOf(e).szName, "Clip Video #1");
  // szName has 64 places with the terminator, so 64 characters are one too many. The old name must
  // survive the refusal.
  EXPECT_EQ(EditStreamSetName(e, std::string(64, 'n').c_str()), AVIERR_BADSIZE);  // never cut short
  EXPECT_STREQ(InfoOf(e).szName, "Clip Video #1");
  AVISTREAMINFO si = InfoOf(e);
  si.dwRate = 30;
  si.dwLength = 99;  // not settable
  ASSERT_EQ(EditStreamSetInfo(e, &si, AVISTREAMINFO_PLATFORM_SIZE), AVIERR_OK);
  EXPECT_EQ(InfoOf(e).dwRate, 30u);
  EXPECT_EQ(InfoOf(e).dwLength, 2u);
  EXPECT_EQ(EditStreamSetInfo(e, &si, 20), AVIERR_BADSIZE);
  si.dwScale = 0;
  EXPECT_EQ(EditStreamSetInfo(e, &si, sizeof si), AVIERR_BADPARAM);
  // The platform's record size copies the whole record, a smaller size that much.
  AVISTREAMINFO out;
  // The fill shows which fields were written: eight bytes cover the type and the handler, and
  // dwFlags behind them keeps its pattern.
  std::memset(&out, 0xEE, sizeof out);
  ASSERT_EQ(AVIStreamInfo(e, &out, 8), AVIERR_OK);
  EXPECT_EQ(out.fccType, streamtypeVIDEO);
  EXPECT_EQ(out.dwFlags, 0xEEEEEEEEu);
}

TEST_F(Editing, TheClipboardHoldsOneFile) {
  PAVIFILE empty = reinterpret_cast<PAVIFILE>(1);
  EXPECT_EQ(AVIGetFromClipboard(&empty), AVIERR_NODATA);
  EXPECT_EQ(empty, nullptr);
  Ref<IAVIStream> v(Editable(Ref<IAVIStream>(Open(Video("v.avi", 3, 'a')))));
  Ref<IAVIStream> a(Editable(Ref<IAVIStream>(Open(Wave("a.wav", Pcm(1, 8000, 8), 30, 5)))));
  PAVISTREAM both[] = {v, a};
  PAVIFILE made = nullptr;
  ASSERT_EQ(AVIMakeFileFromStreams(&made, 2, both), AVIERR_OK);
  AVIFILEINFO fi{};
  ASSERT_EQ(AVIFileInfo(made, &fi, sizeof fi), AVIERR_OK);
  EXPECT_EQ(fi.dwStreams, 2u);
  EXPECT_EQ(fi.dwWidth, 4u);
  // The length is that of the video stream in frames, not the 30 samples of the audio.
  EXPECT_EQ(fi.dwLength, 3u);
  ASSERT_EQ(AVIPutFileOnClipboard(made), AVIERR_OK);
  EXPECT_EQ(AVIFileRelease(made), 1u);  // the clipboard's own reference
  PAVIFILE got = nullptr;
  ASSERT_EQ(AVIGetFromClipboard(&got), AVIERR_OK);
  EXPECT_EQ(got, made);
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIFileGetStream(got, &s, streamtypeAUDIO, 0), AVIERR_OK);
  // The file hands out the very stream it was made from, not a copy.
  EXPECT_EQ(s.p, a.p);
  EXPECT_EQ(AVIFileGetStream(got, &s, streamtypeAUDIO, 1), AVIERR_NODATA);
  EXPECT_EQ(AVIFileCreateStream(got, &s, nullptr), AVIERR_UNSUPPORTED);
  EXPECT_EQ(AVIFileRelease(got), 1u);
  // A new file replaces the old one, which the clipboard lets go.
  PAVIFILE next = nullptr;
  ASSERT_EQ(AVIMakeFileFromStreams(&next, 1, both), AVIERR_OK);
  // The clipboard holds the last reference to this file, so replacing it would destroy the object.
  // The extra one keeps it alive until the release below can show that the clipboard let go.
  made->AddRef();
  ASSERT_EQ(AVIPutFileOnClipboard(next), AVIERR_OK);
  EXPECT_EQ(AVIFileRelease(made), 0u);
  EXPECT_EQ(AVIFileRelease(next), 1u);
  ASSERT_EQ(AVIClearClipboard(), AVIERR_OK);
  EXPECT_EQ(AVIGetFromClipboard(&got), AVIERR_NODATA);
  EXPECT_EQ(AVIMakeFileFromStreams(&made, 1, nullptr), AVIERR_BADPARAM);
}

}  // namespace
}  // namespace kv::avitest
