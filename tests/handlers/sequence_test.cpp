// SEQUENCE through AVIFile: numbered image files that FFmpeg and ImageMagick write open as one
// video stream, the sequences AVISave writes FFmpeg reads back, and the stream's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/module.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using namespace handlertest;

// Registered while the program's statics are set up, before any test runs. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

// Used where a test names the handler itself instead of leaving the choice to AVIFileOpen.
CLSID kSequence = MakeOleGuid(0x00028904);

// A created sequence stream with a 24-bit format of w x h.
struct NewSequence {
  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
  // Fatal assertions cannot be used in a constructor, so a failed step is recorded and leaves
  // stream null. The test has to check stream before it writes.
  NewSequence(const std::string& path, LONG w, LONG h) {
    EXPECT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
    if (!file) return;
    AVISTREAMINFO si{};
    si.fccType = streamtypeVIDEO;
    EXPECT_EQ(file->CreateStream(&stream, &si), AVIERR_OK);
    BITMAPINFOHEADER bih{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    if (stream) {
      EXPECT_EQ(stream->SetFormat(0, &bih, sizeof bih), AVIERR_OK);
    }
  }
  // The stream is released before its file, and the null checks cover a constructor that stopped
  // halfway.
  ~NewSequence() {
    if (stream) stream->Release();
    if (file) file->Release();
  }
};

// Repeatable frame contents: the seed shifts every byte, so frames differ from each other. Seed 1
// begins 29, 42, 55; a negative seed wraps, so -1 begins with 227.
std::vector<uint8_t> Bits(size_t n, int seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + seed * 29);
  return b;
}

// The same generated clip is taken once as raw RGB and once as numbered files, so the pixels read
// through AVIFile can be compared exactly for each format.
TEST(SequencePeers, NumberedFilesFromFFmpegOpenAsOneStream) {
  const std::string source = "-f lavfi -i testsrc=size=24x16:rate=5 -frames:v 4";
  const std::string want = PeerRgb(source);
  // 4608 bytes. A peer that fails and gives no output stops the test here, before its result is
  // used as the reference.
  ASSERT_EQ(want.size(), 4u * 24 * 16 * 3);
  for (const char* ext : {"bmp", "tga", "tif", "pcx"}) {
    TempDir dir;
    // The extension is appended outside the quotes and the shell joins the two parts. Numbering
    // from 3 gives f003 to f006.
    ASSERT_TRUE(Shell("ffmpeg -v error " + source + " -start_number 3 " + Quote(dir / "f%03d.") + ext)) << ext;
    PAVIFILE f = nullptr;
    // The second file of the run is opened on purpose: any member stands for the whole sequence,
    // which still starts at f003.
    ASSERT_EQ(AVIFileOpen(&f, (dir / "f004." + std::string(ext)).c_str(), OF_READ, nullptr), AVIERR_OK) << ext;
    AVIFILEINFO fi{};
    AVIFileInfo(f, &fi, sizeof fi);
    EXPECT_EQ(fi.dwStreams, 1u) << ext;
    EXPECT_EQ(fi.dwLength, 4u) << ext;
    EXPECT_EQ(fi.dwWidth, 24u) << ext;
    EXPECT_EQ(fi.dwHeight, 16u) << ext;
    // The clip was generated at 5 frames a second, yet 15 is expected: the rate does not follow
    // the clip's timing.
    EXPECT_EQ(fi.dwRate, 15u) << ext;
    EXPECT_EQ(fi.dwCaps, 19u) << ext;
    EXPECT_STREQ(fi.szFileType, "Image Sequence Files") << ext;
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileGetStream(f, &s, streamtypeVIDEO, 0), AVIERR_OK);
    AVISTREAMINFO si{};
    AVIStreamInfo(s, &si, sizeof si);
    EXPECT_EQ(si.dwLength, 4u) << ext;
    EXPECT_EQ(si.rcFrame.right, 24) << ext;
    EXPECT_EQ(si.rcFrame.bottom, 16) << ext;
    Video v = ReadVideo(s);
    EXPECT_EQ(v.frames, 4) << ext;
    EXPECT_TRUE(v.rgb == want) << ext;  // frame 0 is f003
    AVIStreamRelease(s);
    AVIFileRelease(f);
  }
  // The handler's module has to be loaded by now, which ties the results above to sequence.so.
  EXPECT_NE(GetModuleHandle("sequence.so"), nullptr);
}

TEST(SequencePeers, PalettedFilesFromImageMagick) {
  TempDir dir;
  // Red rises by 40 and the blue dot moves one pixel per image, so frames in the wrong order would
  // not match. A 9-pixel row also needs padding at 1, 4 or 8 bits per pixel: 2, 5 or 9 bytes grow
  // to 4, 8 or 12.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Shell("convert -size 9x5 xc:'rgb(" + std::to_string(40 * i) + ",200,30)' -fill blue -draw 'point " +
                      std::to_string(i) +
                      ",1' -type Palette BMP3:" + Quote(dir / ("pal" + std::to_string(i) + ".bmp"))));
  // Opened by its middle image, while FFmpeg is told to start at 0; both must deliver pal0 first.
  Video v = ReadVideoFile(dir / "pal1.bmp");
  EXPECT_EQ(v.frames, 3);
  EXPECT_TRUE(v.rgb == PeerRgb("-start_number 0 -i " + Quote(dir / "pal%d.bmp")));
}

TEST(SequencePeers, FFmpegReadsTheSequencesAVISaveWrites) {
  TempDir dir;
  const std::string source = MakeSourceAvi(dir, "src.avi", 20, 14, 3, "testsrc2");
  const std::string want = PeerRgb("-i " + Quote(source));
  // 2520 bytes, checked first so that an empty reference cannot match an empty result.
  ASSERT_EQ(want.size(), 3u * 20 * 14 * 3);
  for (const char* ext : {"bmp", "tga", "tif", "pcx"}) {
    // The name given to the save sets the first number and the width, so three frames become
    // out000, out001 and out002.
    const std::string first = dir / ("out000." + std::string(ext));
    ASSERT_EQ(SaveVideo(source, first), AVIERR_OK) << ext;
    EXPECT_TRUE(std::filesystem::exists(dir / ("out002." + std::string(ext)))) << ext;
    EXPECT_FALSE(std::filesystem::exists(dir / ("out003." + std::string(ext)))) << ext;
    // Read back twice, by FFmpeg and through AVIFile, so that an error shared by the writer and
    // the reader here would still show.
    EXPECT_TRUE(PeerRgb("-i " + Quote(dir / "out%03d.") + ext) == want) << ext;
    EXPECT_TRUE(ReadVideoFile(first).rgb == want) << ext;
  }
}

TEST(SequencePeers, AThousandAndOneFramesKeepEveryFrame) {
  TempDir dir;
  // Frames of 2 x 2 pixels keep a thousand files cheap, and numbers 0 to 1000 cross the
  // three-digit width by one.
  const std::string source = MakeSourceAvi(dir, "many.avi", 2, 2, 1001, "testsrc2");
  ASSERT_EQ(SaveVideo(source, dir / "s000.bmp"), AVIERR_OK);
  EXPECT_TRUE(std::filesystem::exists(dir / "s999.bmp"));
  EXPECT_TRUE(std::filesystem::exists(dir / "s1000.bmp"));  // past three digits, in full
  const std::string want = PeerRgb("-i " + Quote(source));
  EXPECT_TRUE(PeerRgb("-i " + Quote(dir / "s%03d.bmp")) == want);
  // Opened from the middle by a three-digit name: the scan has to go back to s000 and on to the
  // four-digit s1000.
  Video v = ReadVideoFile(dir / "s500.bmp");
  EXPECT_EQ(v.frames, 1001);
  EXPECT_TRUE(v.rgb == want);
}

TEST(SequenceStream, WritesGoToConsecutiveNumbers) {
  TempDir dir;
  const LONG w = 3, h = 2;  // rows of 9 bytes padded to 12
  const LONG size = 12 * h;
  {
    // The enclosing block ends the sequence, releasing stream and file before the folder is
    // examined.
    NewSequence seq(dir / "OUT000.BMP", w, h);
    ASSERT_NE(seq.stream, nullptr);
    LONG samples = 0, bytes = 0;
    // The start positions are not used: frames go out in the order of the calls.
    for (LONG start : {7, 0, -1})
      EXPECT_EQ(seq.stream->Write(start, 1, Bits(size, start).data(), size, AVIIF_KEYFRAME, &samples, &bytes),
                AVIERR_OK);
    // Both counts describe the last call alone, one frame of 24 bytes, and are not sums over the
    // three writes.
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(bytes, size);
    // A frame of another size writes nothing, and takes its number.
    EXPECT_EQ(seq.stream->Write(0, 1, Bits(size - 1, 0).data(), size - 1, AVIIF_KEYFRAME, nullptr, nullptr),
              AVIERR_UNSUPPORTED);
    // The refused frame used up number 3, so this one becomes OUT004.
    EXPECT_EQ(seq.stream->Write(0, 1, Bits(size, 9).data(), size, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
  }
  for (const char* name : {"OUT000.BMP", "OUT001.BMP", "OUT002.BMP", "OUT004.BMP"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT003.BMP"));
  // OUT004 exists but lies beyond the gap, so only numbers 0 to 2 belong to the stream.
  Video v = ReadVideoFile(dir / "OUT001.BMP");
  EXPECT_EQ(v.frames, 3);  // the run stops at the missing 3
  EXPECT_EQ(v.width, w);

  // A name without a number holds one image: a second frame is refused, not written over it.
  NewSequence one(dir / "PICTURE.BMP", w, h);
  ASSERT_NE(one.stream, nullptr);
  EXPECT_EQ(one.stream->Write(0, 1, Bits(size, 1).data(), size, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
  // The file's bytes are kept to prove that the refused second write leaves them as they were.
  std::vector<uint8_t> kept = kv::test::ReadBytes(dir / "PICTURE.BMP");
  EXPECT_EQ(one.stream->Write(1, 1, Bits(size, 2).data(), size, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_UNSUPPORTED);
  EXPECT_EQ(kv::test::ReadBytes(dir / "PICTURE.BMP"), kept);
}

TEST(SequenceStream, FormatsStreamsAndSamples) {
  TempDir dir;
  PAVIFILE f = nullptr;
  ASSERT_EQ(AVIFileOpen(&f, (dir / "new00.bmp").c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  // A file object that is already open refuses another Open.
  EXPECT_EQ(f->Open((dir / "again00.bmp").c_str(), OF_READ), HRESULT(0x800FFFFF));
  AVISTREAMINFO vids{};
  vids.fccType = streamtypeVIDEO;
  // The length bounds the searches further down: with 10 frames, position 9 is the last valid one
  // and 10 already gives -1.
  vids.dwLength = 10;
  AVISTREAMINFO auds{};
  auds.fccType = streamtypeAUDIO;
  PAVISTREAM v = nullptr, a = nullptr;
  ASSERT_EQ(f->CreateStream(&v, &vids), AVIERR_OK);
  ASSERT_EQ(f->CreateStream(&a, &auds), AVIERR_OK);

  // Before a format: nothing to write, nothing to read.
  EXPECT_EQ(v->Write(0, 1, Bits(4, 0).data(), 4, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_UNSUPPORTED);
  // Starting from -1 shows that the call itself stores the 0 and does not just leave the variable
  // alone.
  LONG bytes = -1, samples = -1;
  EXPECT_EQ(v->Read(0, 1, nullptr, 0, &bytes, &samples), AVIERR_OK);
  EXPECT_EQ(bytes, 0);
  LONG formatSize = -1;
  // A null buffer asks for the size only, and without a format that size is 0.
  EXPECT_EQ(v->ReadFormat(0, nullptr, &formatSize), AVIERR_OK);
  EXPECT_EQ(formatSize, 0);

  BITMAPINFOHEADER rle{40, 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  EXPECT_EQ(v->SetFormat(0, &rle, sizeof rle), AVIERR_UNSUPPORTED);
  EXPECT_EQ(v->SetFormat(0, nullptr, 0), AVIERR_UNSUPPORTED);
  // An 8-bit format with 2 colours given: they are taken, the other 254 stay black.
  std::vector<uint8_t> pal(40 + 8);
  // The tenth value is the number of colours used: 2, which matches the 8 palette bytes that
  // follow the 40-byte header.
  BITMAPINFOHEADER bih{40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  std::memcpy(pal.data(), &bih, 40);
  for (int i = 0; i < 8; ++i) pal[40 + i] = uint8_t(0x10 + i);
  ASSERT_EQ(v->SetFormat(0, pal.data(), LONG(pal.size())), AVIERR_OK);
  ASSERT_EQ(v->ReadFormat(0, nullptr, &formatSize), AVIERR_OK);
  // The short palette is widened to the full 256 entries of 4 bytes, 1064 bytes in all.
  EXPECT_EQ(formatSize, 40 + 256 * 4);
  // The buffer is 16 bytes too large and filled with 0xEE, so bytes the stream did not write can
  // be told from zeros it did.
  std::vector<uint8_t> back(size_t(formatSize) + 16, 0xEE);
  LONG got = LONG(back.size());
  ASSERT_EQ(v->ReadFormat(0, back.data(), &got), AVIERR_OK);
  EXPECT_EQ(got, formatSize);  // as much as there is
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 40, back.begin() + 48),
            std::vector<uint8_t>(pal.begin() + 40, pal.end()));
  // Byte 48 is the first one after the two given colours; 0 here means that the black entries were
  // really written.
  EXPECT_EQ(back[48], 0);

  // An audio stream also refuses an empty format, though it accepts the wave format below.
  EXPECT_EQ(a->SetFormat(0, nullptr, 0), AVIERR_UNSUPPORTED);
  WAVEFORMATEX wf{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
  EXPECT_EQ(a->SetFormat(0, &wf, sizeof wf), AVIERR_OK);
  EXPECT_EQ(a->Write(0, 1, &wf, 1, 0, nullptr, nullptr), AVIERR_OK);  // not a video stream: nothing happens

  struct Find {
    LONG pos, flags, result;
  };
  // The format is set once, at the start: a backward search from 3 finds 0 and a forward one finds
  // nothing. Every frame is a key frame, so a search for a key answers with the position it was
  // given.
  for (const Find& c :
       {Find{3, FIND_FORMAT | FIND_NEXT, -1}, Find{3, FIND_FORMAT | FIND_PREV, 0}, Find{3, FIND_ANY | FIND_NEXT, 3},
        Find{3, FIND_KEY | FIND_PREV, 3}, Find{11, FIND_ANY, -1}, Find{10, FIND_ANY, -1}, Find{-1, FIND_ANY, -1}})
    EXPECT_EQ(v->FindSample(c.pos, c.flags), c.result) << c.pos << " " << c.flags;

  // Type 0 matches streams of either kind, and param counts among the matches: number 1 of all is
  // the audio stream, while there is no video stream number 1.
  struct Get {
    DWORD type;
    LONG param;
    PAVISTREAM result;
  };
  for (const Get& c : {Get{0, 0, v}, Get{0, 1, a}, Get{0, 2, nullptr}, Get{streamtypeAUDIO, 0, a},
                       Get{streamtypeVIDEO, 1, nullptr}, Get{0, -1, nullptr}}) {
    PAVISTREAM s = nullptr;
    EXPECT_EQ(f->GetStream(&s, c.type, c.param), c.result ? AVIERR_OK : AVIERR_UNSUPPORTED);
    // The very object that CreateStream returned is expected. GetStream adds a reference of its
    // own, which is given back below.
    EXPECT_EQ(s, c.result);
    if (s) s->Release();
  }
  // More streams than a file holds.
  std::vector<PAVISTREAM> more;
  HRESULT hr = AVIERR_OK;
  // The bound of 40 ends the loop even if no call is refused. With v and a already there, 30 more
  // streams fit and the next call fails.
  while (more.size() < 40 && SUCCEEDED(hr)) {
    PAVISTREAM s = nullptr;
    hr = f->CreateStream(&s, &auds);
    if (s) more.push_back(s);
  }
  EXPECT_EQ(hr, AVIERR_MEMORY);
  EXPECT_EQ(more.size() + 2, 32u);
  for (PAVISTREAM s : more) s->Release();
  a->Release();
  v->Release();
  f->Release();
}

TEST(SequenceFiles, BadInputFailsWithItsCode) {
  TempDir dir;
  // Two good frames, then a file that does not decode.
  ASSERT_TRUE(Shell("ffmpeg -v error -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 2 " + Quote(dir / "g%d.bmp")));
  // The name continues the run g1, g2, so the scan counts it; after the bitmap signature only
  // three bytes follow, and loading fails.
  kv::test::WriteBytes(dir / "g3.bmp", {'B', 'M', 1, 2, 3});
  // A bitmap header claiming 1,000,000 x 1,000,000 pixels of 24 bits.
  std::vector<uint8_t> huge(54, 0);
  // Bitmap headers are little-endian, so the lowest byte goes first: 54 is stored as 54, 0, 0, 0.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) huge[at + i] = uint8_t(v >> (8 * i));
  };
  huge[0] = 'B';
  huge[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  // Width and height each fit their field, but at 3 bytes per pixel the image would need about
  // 3,000,000,000,000 bytes, more than 32 bits can count.
  put32(18, 1000000);
  put32(22, 1000000);
  huge[26] = 1;
  huge[28] = 24;
  kv::test::WriteBytes(dir / "huge1.bmp", huge);
  // A name full of formatting characters.
  std::filesystem::create_directory(dir / "100%");
  // The copy is a good image, so a failure to open it could only come from its name.
  std::filesystem::copy_file(dir / "g1.bmp", dir / "100%/a%s%n%d7.bmp");

  struct Case {
    std::string name;
    HRESULT result;
    // Frames that could be read, which may be fewer than the stream's length: g1.bmp gives 2 here,
    // while AVIStreamLength reports 3 further down.
    LONG frames;
  };
  const Case cases[] = {
      {"g1.bmp", AVIERR_OK, 2},  // the third frame does not decode
      {"huge1.bmp", AVIERR_MEMORY, 0},
      {"100%/a%s%n%d7.bmp", AVIERR_OK, 1},
      {"missing7.bmp", AVIERR_FILEREAD, 0},
  };
  for (const Case& c : cases) {
    // Starts as a failure, so a result that was never stored cannot pass for success.
    HRESULT hr = E_FAIL;
    Video v = ReadVideoFile(dir / c.name, &hr);
    EXPECT_EQ(hr, c.result) << c.name;
    EXPECT_EQ(v.frames, c.frames) << c.name;
  }
  PAVIFILE f = nullptr;
  // A name without an extension gives nothing to choose a handler by, so the class id is passed;
  // the naming rule then refuses the name.
  EXPECT_EQ(AVIFileOpen(&f, (dir / "README").c_str(), OF_READ, &kSequence), AVIERR_ERROR);
  // A save into a folder that does not exist fails at its first frame.
  const std::string source = MakeSourceAvi(dir, "src.avi", 4, 4, 2);
  EXPECT_EQ(SaveVideo(source, dir / "no-folder/x000.bmp"), AVIERR_FILEOPEN);

  // The frame that does not load fails each time it is asked for; the others stay readable.
  ASSERT_EQ(AVIFileOpen(&f, (dir / "g1.bmp").c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM s = nullptr;
  ASSERT_EQ(AVIFileGetStream(f, &s, 0, 0), AVIERR_OK);
  // The length counts the files of the run, including g3.bmp, which cannot be loaded.
  EXPECT_EQ(AVIStreamLength(s), 3);
  std::vector<uint8_t> buffer(1024);
  LONG bytes = 0;
  // Asked twice, to show that the first failure does not leave something behind that a second read
  // would return as a frame.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(FAILED(s->Read(2, 1, buffer.data(), LONG(buffer.size()), &bytes, nullptr)));
  EXPECT_EQ(s->Read(1, 1, buffer.data(), LONG(buffer.size()), &bytes, nullptr), AVIERR_OK);
  // 8 pixels of 3 bytes make 24, already a multiple of 4, so the rows need no padding: 144 bytes
  // for 6 rows.
  EXPECT_EQ(bytes, 24 * 6);
  EXPECT_EQ(s->Read(3, 1, buffer.data(), LONG(buffer.size()), &bytes, nullptr), AVIERR_OK);  // past the end
  EXPECT_EQ(bytes, 0);
  s->Release();
  f->Release();
}

}  // namespace
