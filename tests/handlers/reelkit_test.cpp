// REELKIT through AVIFile: filmstrips FFmpeg writes open with their frames, what AVISave writes
// FFmpeg reads back, and the handler's interfaces, factory, marshaling and debug output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/testsupport/com_seam.h"
#include "platform/testsupport/debug_seam.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using namespace handlertest;

// The initializer is what matters: it registers the environment during static initialization,
// before the tests run. googletest takes ownership of the object and deletes it, so nothing here
// may.
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

// Names the handler directly where a path's extension can't select it, as with /dev/full below,
// and asks COM for the factory.
CLSID kFilmStrip = MakeOleGuid(0x00028900);

// Big-endian whatever the host's byte order: 3 becomes 00 00 00 03.
std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Keeps the low 16 bits, so a negative value passes through as two's complement: -2 arrives as
// 0xFFFFFFFE and gives FF FE.
std::vector<uint8_t> Be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// Takes signed values so that tests can build trailers with negative counts and sizes. The fields
// are written as given, without any check.
std::vector<uint8_t> Trailer(int32_t frames, int packing, int width, int height, int leading) {
  std::vector<uint8_t> t = {'R', 'a', 'n', 'd'};
  // The order of this list is the layout in the file. After the 4 signature bytes come 4 bytes of
  // frame count and six 16-bit fields, 20 bytes in all.
  for (const auto& part : {Be32(uint32_t(frames)), Be16(uint32_t(packing)), Be16(0), Be16(uint32_t(width)),
                           Be16(uint32_t(height)), Be16(uint32_t(leading)), Be16(0)})
    t.insert(t.end(), part.begin(), part.end());
  // Pads the 20 bytes with 16 zeros to the fixed trailer length that the file size checks also
  // count on.
  t.resize(36, 0);
  return t;
}

// A 24-bit BITMAPINFOHEADER.
BITMAPINFOHEADER Header24(LONG w, LONG h) {
  // Rows are rounded up to 4 bytes: for 2 x 2 pixels, 6 bytes become 8 and biSizeImage is 16. A
  // positive height means the bottom row is stored first.
  return BITMAPINFOHEADER{40, w, h, 1, 24, BI_RGB, DWORD(((w * 3 + 3) & ~3) * h), 0, 0, 0, 0};
}

// A new filmstrip opened for writing, with its stream created and given a 24-bit format.
struct NewFilm {
  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
  // googletest's ASSERT macros return from the function and can't be used in a constructor, so
  // failures are recorded with EXPECT and leave the pointers null. That is why tests check
  // film.stream before using it.
  NewFilm(const std::string& path, LONG w, LONG h, UINT mode = OF_CREATE | OF_WRITE) {
    EXPECT_EQ(AVIFileOpen(&file, path.c_str(), mode, nullptr), AVIERR_OK);
    if (!file) return;
    AVISTREAMINFO si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    si.dwRate = 15;
    EXPECT_EQ(file->CreateStream(&stream, &si), AVIERR_OK);
    BITMAPINFOHEADER bih = Header24(w, h);
    if (stream) EXPECT_EQ(stream->SetFormat(0, &bih, sizeof bih), AVIERR_OK);
  }
  ~NewFilm() { Close(); }
  // Clears the pointers after releasing them, so the destructor can call this again without a
  // second release. Call it early when a test reads the finished file or asks whether the module
  // can unload, since both depend on the references being gone.
  void Close() {
    if (stream) stream->Release();
    if (file) file->Release();
    stream = nullptr;
    file = nullptr;
  }
};

// A frame of 24-bit DIB bits whose every byte tells frame and offset apart.
std::vector<uint8_t> Bits(LONG w, LONG h, int seed) {
  std::vector<uint8_t> b(static_cast<size_t>(((w * 3 + 3) & ~3) * h));
  // Byte 2 of seed 1 is 2 * 7 + 31 = 45. As 7 is odd, values repeat only after 256 bytes. Row
  // padding is filled as well.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + seed * 31);
  return b;
}

// Null while the module isn't loaded, which the tests use to see whether it was loaded or
// unloaded.
HINSTANCE Reelkit() { return GetModuleHandle("reelkit.so"); }

HRESULT CanUnloadNow() {
  // Looked up afresh on each call, because the module may have been unloaded and loaded again in
  // between. A missing export gives E_FAIL, which can't pass for either S_OK or S_FALSE.
  auto fn = reinterpret_cast<LPFNCANUNLOADNOW>(reinterpret_cast<void*>(GetProcAddress(Reelkit(), "DLLCANUNLOADNOW")));
  return fn ? fn() : E_FAIL;
}

TEST(ReelkitPeers, FilmstripFromFFmpegOpensThroughTheRegistry) {
  TempDir dir;
  const std::string file = dir / "ff.flm";
  // The same arguments feed the filmstrip writer and PeerRgb, so both get identical generated
  // frames.
  const std::string source = "-f lavfi -i testsrc=size=32x24:rate=5 -frames:v 3";
  ASSERT_TRUE(Shell("ffmpeg -v error " + source + " -pix_fmt rgba -f filmstrip " + Quote(file)));
  const std::string want = PeerRgb(source);
  // 3 frames of 32 x 24 x 3 bytes are 6912 bytes. Checking this first keeps a failed FFmpeg run,
  // which yields no output, from being taken as the expected picture.
  ASSERT_EQ(want.size(), 3u * 32 * 24 * 3);

  PAVIFILE f = nullptr;
  ASSERT_EQ(AVIFileOpen(&f, file.c_str(), OF_READ, nullptr), AVIERR_OK);
  EXPECT_NE(Reelkit(), nullptr);  // found by the extension, loaded from the program directory
  AVIFILEINFO fi{};
  ASSERT_EQ(AVIFileInfo(f, &fi, sizeof fi), AVIERR_OK);
  EXPECT_EQ(fi.dwStreams, 1u);
  EXPECT_EQ(fi.dwWidth, 32u);
  EXPECT_EQ(fi.dwHeight, 24u);
  EXPECT_EQ(fi.dwLength, 3u);
  // The clip was generated at 5 frames per second, but the trailer has no field for a rate, so the
  // handler reports 15 / 1 regardless.
  EXPECT_EQ(fi.dwRate, 15u);
  EXPECT_EQ(fi.dwScale, 1u);
  EXPECT_EQ(fi.dwCaps, 19u);
  // Sized for the 24-bit frames handed out, 2304 bytes, not for the 4-byte pixels stored in the
  // file.
  EXPECT_EQ(fi.dwSuggestedBufferSize, 32u * 24 * 3);
  EXPECT_STREQ(fi.szFileType, "Adobe Film Strip");

  PAVISTREAM s = nullptr;
  ASSERT_EQ(AVIFileGetStream(f, &s, 0, 0), AVIERR_OK);
  AVISTREAMINFO si{};
  ASSERT_EQ(AVIStreamInfo(s, &si, sizeof si), AVIERR_OK);
  EXPECT_EQ(si.fccType, streamtypeVIDEO);
  EXPECT_EQ(si.dwLength, 3u);
  EXPECT_EQ(si.dwFlags, DWORD(AVISTREAMINFO_FORMATCHANGES));
  EXPECT_EQ(si.rcFrame.right, 32);
  EXPECT_EQ(si.rcFrame.bottom, 24);
  // The name ends in the file name alone, without the temporary directory.
  EXPECT_STREQ(si.szName, "Adobe Film Strip: ff.flm");
  Video v = ReadVideo(s);
  EXPECT_EQ(v.frames, 3);
  // ReadVideo has already turned the DIB's bottom-up BGR rows into top-down RGB, so the two
  // strings compare byte for byte.
  EXPECT_EQ(v.rgb, want);  // red, green and blue in the format's order
  AVIStreamRelease(s);
  AVIFileRelease(f);
}

// The source is compared with the saved file twice, once through FFmpeg's reader and once through
// the handler's own, so an error made alike in writing and reading can't cancel itself out.
TEST(ReelkitPeers, FFmpegReadsWhatAVISaveWrites) {
  TempDir dir;
  const std::string source = MakeSourceAvi(dir, "src.avi", 40, 30, 4, "testsrc2");
  const std::string target = dir / "out.flm";
  ASSERT_EQ(SaveVideo(source, target), AVIERR_OK);
  // 4 frames of 40 x 30 pixels of 4 bytes, then the trailer.
  EXPECT_EQ(kv::test::ReadBytes(target).size(), 4u * 40 * 30 * 4 + 36);
  std::vector<std::string> want = PeerMd5("-i " + Quote(source));
  // Without this check two failed FFmpeg runs would compare as equal empty lists.
  ASSERT_EQ(want.size(), 4u);
  // PeerMd5 keeps just the hash after the last comma of a line, so timing differences between the
  // AVI and the filmstrip don't matter. The frame limit stops the reader after the 4 frames that
  // were saved.
  EXPECT_EQ(PeerMd5("-f filmstrip -i " + Quote(target) + " -frames:v 4"), want);
  // And back through AVIFile.
  EXPECT_EQ(ReadVideoFile(target).rgb, PeerRgb("-i " + Quote(source)));
}

// The target has no .flm extension, so the class id passed to AVISave picks the handler. /dev/full
// can be opened, but writes to it fail for lack of space, which puts the failure in the writing
// and not in the opening.
TEST(ReelkitPeers, ASaveThatCannotBeWrittenFails) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const std::string source = MakeSourceAvi(dir, "src.avi", 8, 6, 2);
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpen(&file, source.c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM stream = nullptr;
  ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_OK);
  // A device that takes no data: the frames or the trailer never arrive, and the save says so.
  EXPECT_EQ(AVISave("/dev/full", &kFilmStrip, nullptr, 1, stream, nullptr), AVIERR_FILEWRITE);
  AVIStreamRelease(stream);
  AVIFileRelease(file);
}

// The width of 5 makes padded rows: 5 index bytes are stored in 8, so a handler that ignored the
// padding would shift the rows after the first. The expected picture is worked out here from the
// palette, independently of the handler.
TEST(ReelkitFile, PalettedFramesRoundTripAtTwentyFourBits) {
  TempDir dir;
  const std::string path = dir / "pal.flm";
  const LONG w = 5, h = 3;
  // A 40-byte header followed by 256 palette entries of 4 bytes, 1064 bytes together.
  std::vector<uint8_t> format(40 + 256 * 4);
  BITMAPINFOHEADER bih{40, w, h, 1, 8, BI_RGB, 8 * 3, 0, 0, 256, 0};
  std::memcpy(format.data(), &bih, 40);
  // The three channels follow different formulas so that swapped channels show up. Entry 10 is
  // blue 10, green 245 and red 30.
  for (int i = 0; i < 256; ++i) {
    format[40 + 4 * i] = uint8_t(i);              // blue
    format[41 + 4 * i] = uint8_t(255 - i);        // green
    format[42 + 4 * i] = uint8_t((i * 3) & 255);  // red
  }
  std::string want;
  {
    PAVIFILE f = nullptr;
    ASSERT_EQ(AVIFileOpen(&f, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    AVISTREAMINFO si{};
    si.fccType = streamtypeVIDEO;
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileCreateStream(f, &s, &si), AVIERR_OK);
    ASSERT_EQ(AVIStreamSetFormat(s, 0, format.data(), LONG(format.size())), AVIERR_OK);
    for (int n = 0; n < 3; ++n) {
      std::vector<uint8_t> bits(8 * 3);
      for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) bits[size_t(y * 8 + x)] = uint8_t(n * 50 + y * 10 + x);
      // The bits are stored bottom row first, so the walk starts at the last stored row to match
      // the order of Video::rgb.
      for (LONG y = h - 1; y >= 0; --y)  // top row first
        for (LONG x = 0; x < w; ++x) {
          // For frame 1, row 2, column 3 the index is 50 + 20 + 3 = 73, giving red 219, green 182
          // and blue 73. The largest index, 124, stays within a byte.
          int i = bits[size_t(y * 8 + x)];
          want.append({char((i * 3) & 255), char(255 - i), char(i)});
        }
      ASSERT_EQ(AVIStreamWrite(s, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    }
    AVIStreamRelease(s);
    AVIFileRelease(f);  // writes the trailer
  }
  Video v = ReadVideoFile(path);
  EXPECT_EQ(v.frames, 3);
  EXPECT_EQ(v.rgb, want);
  // Checks the stored file itself, since the handler's reader could undo a mistake of its writer.
  EXPECT_EQ(PeerRgb("-f filmstrip -i " + Quote(path) + " -frames:v 3"), want);
}

TEST(ReelkitFile, StreamsAndInfo) {
  TempDir dir;
  const std::string path = dir / "a.flm";
  NewFilm film(path, 4, 2);
  ASSERT_NE(film.stream, nullptr);
  // Starts null so that the check after the refused call also shows that no stream was handed out.
  PAVISTREAM again = nullptr;
  AVISTREAMINFO si{};
  si.fccType = streamtypeVIDEO;
  EXPECT_EQ(film.file->CreateStream(&again, &si), AVIERR_UNSUPPORTED);  // one stream only
  EXPECT_EQ(again, nullptr);

  struct Case {
    DWORD type;
    LONG param;
    bool found;
  };
  // Type 0 matches whatever stream there is. The parameter counts streams of the type from 0, so
  // with a single stream both 1 and -1 find nothing.
  for (const Case& c : {Case{0, 0, true}, Case{streamtypeVIDEO, 0, true}, Case{streamtypeAUDIO, 0, false},
                        Case{0, 1, false}, Case{streamtypeVIDEO, -1, false}}) {
    PAVISTREAM s = nullptr;
    HRESULT hr = film.file->GetStream(&s, c.type, c.param);
    EXPECT_EQ(hr, c.found ? AVIERR_OK : HRESULT(0x800FFFFF)) << c.type << " " << c.param;
    // The stream handed out is the very one CreateStream gave, not a second object. It carries its
    // own reference, hence the Release below.
    EXPECT_EQ(s, c.found ? film.stream : nullptr);
    if (s) s->Release();
  }

  AVIFILEINFO fi;
  // The fill pattern shows which bytes Info writes. dwWidth starts at offset 20, so a copy cut to
  // 20 bytes must leave it at 0xABABABAB.
  std::memset(&fi, 0xAB, sizeof fi);
  EXPECT_EQ(film.file->Info(&fi, 20), AVIERR_OK);
  EXPECT_EQ(fi.dwCaps, 19u);           // within the first 20 bytes
  EXPECT_EQ(fi.dwWidth, 0xABABABABu);  // past them
  EXPECT_EQ(film.file->Info(&fi, 108), AVIERR_OK);
  EXPECT_EQ(fi.dwWidth, 4u);  // follows the format

  struct Itf {
    IID iid;
    HRESULT result;
  };
  // The stream pointer also answers for the file and marshaling interfaces, because a single
  // object implements them.
  for (const Itf& c :
       {Itf{IID_IUnknown, S_OK}, Itf{IID_IAVIFile, S_OK}, Itf{IID_IAVIStream, S_OK}, Itf{IID_IMarshal, S_OK},
        Itf{IID_IClassFactory, E_NOINTERFACE}, Itf{IID_IAVIEditStream, E_NOINTERFACE}}) {
    LPUNKNOWN p = nullptr;
    EXPECT_EQ(film.stream->QueryInterface(c.iid, reinterpret_cast<LPVOID*>(&p)), c.result);
    if (p) p->Release();
  }
  // Every interface answers for one object.
  LPUNKNOWN a = nullptr, b = nullptr;
  // COM identity rests on IUnknown: two interface pointers belong to the same object exactly when
  // this query returns the same address for both.
  film.file->QueryInterface(IID_IUnknown, reinterpret_cast<LPVOID*>(&a));
  film.stream->QueryInterface(IID_IUnknown, reinterpret_cast<LPVOID*>(&b));
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
}

TEST(ReelkitFile, WriteRules) {
  TempDir dir;
  const LONG w = 4, h = 2;
  std::vector<uint8_t> bits = Bits(w, h, 1);
  const LONG size = LONG(bits.size());
  NewFilm film(dir / "w.flm", w, h);
  ASSERT_NE(film.stream, nullptr);
  PAVISTREAM s = film.stream;
  // The cases below count on exactly these three frames being present.
  for (LONG i = 0; i < 3; ++i)
    ASSERT_EQ(s->Write(i, 1, bits.data(), size, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);

  std::vector<uint8_t> big = Bits(w * 2, h, 2);
  BITMAPINFOHEADER rle{40, w, h, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    LONG start, samples;
    const void* buffer;
    LONG bytes;
    DWORD flags;
    HRESULT result;
  };
  // The cases run in order and share the file. The first two append and take the length from 3 to
  // 5, and the replacement leaves it at 5. Start 6 is therefore past the end, while the later
  // cases use 5, a valid place to append, so that just the one argument under test is wrong.
  const Case cases[] = {
      {"start at the end appends", 3, 1, bits.data(), size, AVIIF_KEYFRAME, AVIERR_OK},
      {"-1 appends", -1, 1, bits.data(), size, AVIIF_KEYFRAME, AVIERR_OK},
      {"replacing frame 1", 1, 1, bits.data(), size, AVIIF_KEYFRAME, AVIERR_OK},
      {"past the end", 6, 1, bits.data(), size, AVIIF_KEYFRAME, AVIERR_BADPARAM},
      {"two samples", 5, 2, bits.data(), size, AVIIF_KEYFRAME, AVIERR_BADPARAM},
      {"not a key frame", 5, 1, bits.data(), size, 0, AVIERR_UNSUPPORTED},
      {"a buffer shorter than the frame", 5, 1, bits.data(), size - 1, AVIIF_KEYFRAME, AVIERR_BADSIZE},
      {"no buffer", 5, 1, nullptr, size, AVIIF_KEYFRAME, AVIERR_BADSIZE},
  };
  for (const Case& c : cases) {
    // The -7 can't be mistaken for a real count, so finding 1 after a successful write proves that
    // the handler stored it.
    LONG samples = -7, bytes = -7;
    EXPECT_EQ(s->Write(c.start, c.samples, const_cast<void*>(c.buffer), c.bytes, c.flags, &samples, &bytes), c.result)
        << c.what;
    if (c.result == AVIERR_OK) EXPECT_EQ(samples, 1) << c.what;
  }
  AVISTREAMINFO si{};
  s->Info(&si, sizeof si);
  EXPECT_EQ(si.dwLength, 5u);
  EXPECT_EQ(s->FindSample(4, FIND_PREV | FIND_KEY), 4);
  // With 5 frames the valid positions are 0 to 4, so 5 is the first that finds nothing.
  EXPECT_EQ(s->FindSample(5, FIND_ANY), -1);
  EXPECT_EQ(s->FindSample(-1, FIND_ANY), -1);
  // A frame of another size than the file's, and compressed formats, are refused.
  BITMAPINFOHEADER wide = Header24(w * 2, h);
  // SetFormat accepts the wider frame, and the refusal comes with the write. The compressed format
  // below is already turned down by SetFormat.
  ASSERT_EQ(s->SetFormat(0, &wide, sizeof wide), AVIERR_OK);
  EXPECT_EQ(s->Write(-1, 1, big.data(), LONG(big.size()), AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_UNSUPPORTED);
  EXPECT_EQ(s->SetFormat(0, &rle, sizeof rle), AVIERR_UNSUPPORTED);
  // The file must be released before it is read back, because the trailer is written at that
  // point.
  film.Close();

  // Frames 0, 2 and 4 are the first bits, frame 1 replaced by the same, frame 3 appended with -1.
  Video v = ReadVideoFile(dir / "w.flm");
  ASSERT_EQ(v.frames, 5);
  for (LONG i = 1; i < 5; ++i) EXPECT_EQ(v.Frame(i), v.Frame(0)) << i;

  // Read-only: nothing is written.
  PAVIFILE ro = nullptr;
  ASSERT_EQ(AVIFileOpen(&ro, (dir / "w.flm").c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM rs = nullptr;
  ASSERT_EQ(AVIFileGetStream(ro, &rs, 0, 0), AVIERR_OK);
  EXPECT_EQ(rs->Write(-1, 1, bits.data(), size, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_READONLY);
  LONG bytes = 0, samples = 0;
  // A null buffer asks for the size: 4 pixels of 3 bytes make 12 bytes a row, which needs no
  // padding, times 2 rows.
  EXPECT_EQ(rs->Read(0, 1, nullptr, 0, &bytes, &samples), AVIERR_OK);  // a size query
  EXPECT_EQ(bytes, 12 * 2);
  EXPECT_EQ(samples, 1);
  std::vector<uint8_t> small(10);
  // 10 bytes are fewer than the 24 of a frame, and a partial frame counts as an error.
  EXPECT_EQ(rs->Read(0, 1, small.data(), 10, &bytes, &samples), AVIERR_BUFFERTOOSMALL);
  EXPECT_EQ(rs->Read(5, 1, small.data(), 10, &bytes, &samples), AVIERR_OK);  // past the end: nothing
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(samples, 0);
  rs->Release();
  ro->Release();
}

TEST(ReelkitFile, AppendingToAnExistingFileKeepsItReadable) {
  TempDir dir;
  const std::string path = dir / "grow.flm";
  // FFmpeg writes the file, so the handler has to extend a filmstrip it didn't create.
  ASSERT_TRUE(Shell("ffmpeg -v error -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 2 -pix_fmt rgba -f filmstrip " +
                    Quote(path)));
  Video before = ReadVideoFile(path);
  ASSERT_EQ(before.frames, 2);
  {
    PAVIFILE f = nullptr;
    ASSERT_EQ(AVIFileOpen(&f, path.c_str(), OF_READWRITE, nullptr), AVIERR_OK);
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileGetStream(f, &s, 0, 0), AVIERR_OK);
    LONG bytes = 0;
    // First the size query, then the read into a buffer of just that size.
    ASSERT_EQ(s->Read(0, 1, nullptr, 0, &bytes, nullptr), AVIERR_OK);
    std::vector<uint8_t> frame(static_cast<size_t>(bytes));
    ASSERT_EQ(s->Read(0, 1, frame.data(), bytes, nullptr, nullptr), AVIERR_OK);
    // The trailer closes the file, so after an append the new frame has to lie before a trailer
    // that counts 3 frames. Reopening the file below finds out whether it does.
    ASSERT_EQ(s->Write(-1, 1, frame.data(), bytes, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    s->Release();
    f->Release();
  }
  Video after = ReadVideoFile(path);
  ASSERT_EQ(after.frames, 3);
  EXPECT_EQ(after.Frame(0), before.Frame(0));
  EXPECT_EQ(after.Frame(1), before.Frame(1));
  // The appended frame is a copy of frame 0, and the two checks before this one show that the old
  // frames were left alone.
  EXPECT_EQ(after.Frame(2), before.Frame(0));
  EXPECT_EQ(PeerRgb("-f filmstrip -i " + Quote(path) + " -frames:v 3"), after.rgb);
}

TEST(ReelkitFile, BadFilesFailWithTheirCodes) {
  TempDir dir;
  // 48 bytes: three frames of 2 x 2 pixels at 4 bytes each, enough for the one valid case.
  const std::vector<uint8_t> pixels(2 * 2 * 4 * 3, 0x55);
  // Takes the body by value, so the shared pixels stay as they are for the next case.
  auto with = [&](std::vector<uint8_t> body, const std::vector<uint8_t>& trailer) {
    body.insert(body.end(), trailer.begin(), trailer.end());
    return body;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT result;
  };
  // Most bad cases change one trailer field. Four frames need 64 bytes where 48 exist. The huge
  // size needs 4,294,705,156 bytes before any leading is added, close to the 32-bit limit, and the
  // huge count times 16 bytes goes far beyond it, so the size check must not wrap around. The
  // unsigned file has 120 bytes, so length isn't what rules it out, and short.flm is a bare
  // trailer with no pixels before it.
  const Case cases[] = {
      {"100%s%n%d.flm", with(pixels, Trailer(3, 0, 2, 2, 0)), AVIERR_OK},  // a name is never a format
      {"negative-frames.flm", with(pixels, Trailer(-1, 0, 2, 2, 0)), AVIERR_BADFORMAT},
      {"negative-width.flm", with(pixels, Trailer(1, 0, -2, 2, 0)), AVIERR_BADFORMAT},
      {"negative-leading.flm", with(pixels, Trailer(1, 0, 2, 2, -3)), AVIERR_BADFORMAT},
      {"huge-size.flm", with(pixels, Trailer(1, 0, 32767, 32767, 32767)), AVIERR_BADFORMAT},
      {"past-the-end.flm", with(pixels, Trailer(4, 0, 2, 2, 0)), AVIERR_BADFORMAT},
      {"huge-count.flm", with(pixels, Trailer(0x7FFFFFFF, 0, 2, 2, 0)), AVIERR_BADFORMAT},
      {"packing.flm", with(pixels, Trailer(3, 1, 2, 2, 0)), AVIERR_BADFORMAT},
      {"no-signature.flm", std::vector<uint8_t>(120, 'x'), AVIERR_BADFORMAT},
      {"short.flm", Trailer(0, 0, 2, 2, 0), AVIERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    kv::test::WriteBytes(dir / c.name, c.bytes);
    HRESULT hr = E_FAIL;
    Video v = ReadVideoFile(dir / c.name, &hr);
    EXPECT_EQ(hr, c.result) << c.name;
    if (c.result == AVIERR_OK) EXPECT_EQ(v.frames, 3) << c.name;
  }
  PAVIFILE f = nullptr;
  ASSERT_EQ(AVIFileOpen(&f, (dir / "100%s%n%d.flm").c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM s = nullptr;
  ASSERT_EQ(AVIFileGetStream(f, &s, 0, 0), AVIERR_OK);
  AVISTREAMINFO si{};
  AVIStreamInfo(s, &si, sizeof si);
  // Had the name been used as a printf format, the %s, %n and %d would not come through unchanged.
  EXPECT_STREQ(si.szName, "Adobe Film Strip: 100%s%n%d.flm");
  AVIStreamRelease(s);
  AVIFileRelease(f);
  // A long name is cut to the stream name's field.
  const std::string longName = std::string(100, 'n') + ".flm";
  kv::test::WriteBytes(dir / longName, cases[0].bytes);
  ASSERT_EQ(AVIFileOpen(&f, (dir / longName).c_str(), OF_READ, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIFileGetStream(f, &s, 0, 0), AVIERR_OK);
  AVIStreamInfo(s, &si, sizeof si);
  // The field holds 64 characters with the terminator. Of the 63 usable ones the prefix takes 18,
  // leaving 45 for the file name.
  EXPECT_EQ(std::string(si.szName), "Adobe Film Strip: " + std::string(63 - 18, 'n'));
  AVIStreamRelease(s);
  AVIFileRelease(f);

  EXPECT_EQ(AVIFileOpen(&f, (dir / "missing.flm").c_str(), OF_READ, &kFilmStrip), AVIERR_FILEOPEN);
  EXPECT_EQ(AVIFileOpen(&f, (dir / "no-folder/new.flm").c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_FILEOPEN);
  // f still held the address of the file released above, so null here shows that a failed open
  // resets the pointer.
  EXPECT_EQ(f, nullptr);
}

TEST(ReelkitServer, FactoryAndUnloading) {
  // A filmstrip object keeps the module from unloading; so do a held factory and the lock.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(kFilmStrip, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<LPVOID*>(&factory)),
            S_OK);
  ASSERT_NE(Reelkit(), nullptr);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // the factory is held
  PAVIFILE file = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IAVIFile, reinterpret_cast<LPVOID*>(&file)), S_OK);
  LPUNKNOWN outer = file;  // any IUnknown: aggregation asks for the inner IUnknown only
  LPVOID none = nullptr;
  // Refused because an outer object is given at all; the line after it fails on the interface
  // instead. Neither call leaves anything to release.
  EXPECT_EQ(factory->CreateInstance(outer, IID_IAVIFile, &none), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // With the factory and the file both released, the lock alone is left to keep the module loaded.
  factory->Release();
  file->Release();
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // locked
  // LockServer(FALSE) clears the flag however often it was set.
  ASSERT_EQ(CoGetClassObject(kFilmStrip, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<LPVOID*>(&factory)),
            S_OK);
  // Two LockServer(TRUE) calls came before, and this single FALSE undoes both. With a counter the
  // module would still be locked at the check below.
  factory->LockServer(FALSE);
  factory->Release();
  EXPECT_EQ(CanUnloadNow(), S_OK);

  // The factory of another class id makes nothing.
  auto get =
      reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(Reelkit(), "DLLGETCLASSOBJECT")));
  ASSERT_NE(get, nullptr);
  // Calls the module's export directly. It hands out a factory for this class id too, and the
  // refusal comes when the factory is asked for an object.
  ASSERT_EQ(get(MakeOleGuid(0x00028904), IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory)), S_OK);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IAVIFile, &none), E_UNEXPECTED);
  factory->Release();
  EXPECT_EQ(get(kFilmStrip, IID_IAVIFile, &none), E_NOINTERFACE);
  EXPECT_EQ(CanUnloadNow(), S_OK);
  // Unloads the module now that nothing holds it. The get pointer leads into the module and must
  // not be called after this.
  CoFreeUnusedLibraries();
  EXPECT_EQ(Reelkit(), nullptr);
}

TEST(ReelkitServer, MarshalingByReferenceAndThroughTheStandardMarshaler) {
  TempDir dir;
  NewFilm film(dir / "m.flm", 2, 2);
  ASSERT_NE(film.stream, nullptr);
  IMarshal* marshal = nullptr;
  ASSERT_EQ(film.file->QueryInterface(IID_IMarshal, reinterpret_cast<LPVOID*>(&marshal)), S_OK);

  CLSID cls{};
  // The class returned depends on the context: the local one names the AVIFile unmarshaler, the
  // in-process one below the standard marshaler.
  EXPECT_EQ(marshal->GetUnmarshalClass(IID_IAVIStream, film.stream, MSHCTX_LOCAL, nullptr, 0, &cls), S_OK);
  EXPECT_EQ(cls, CLSID_AVISimpleUnMarshal);
  DWORD size = 0;
  EXPECT_EQ(marshal->GetMarshalSizeMax(IID_IAVIStream, film.stream, MSHCTX_LOCAL, nullptr, 0, &size), S_OK);
  EXPECT_EQ(size, sizeof(void*));

  // The local context writes the object's address and hands a reference to the other side.
  MemoryStream packet;
  ASSERT_EQ(marshal->MarshalInterface(&packet, IID_IAVIStream, film.stream, MSHCTX_LOCAL, nullptr, 0), S_OK);
  EXPECT_EQ(packet.bytes.size(), sizeof(void*));
  MemoryStream refused;
  EXPECT_EQ(marshal->MarshalInterface(&refused, IID_IClassFactory, film.stream, MSHCTX_LOCAL, nullptr, 0),
            E_INVALIDARG);
  // The interface is checked before anything is written, so a refused call leaves no half packet
  // behind.
  EXPECT_TRUE(refused.bytes.empty());
  LPVOID out = nullptr;
  EXPECT_EQ(marshal->UnmarshalInterface(&packet, IID_IAVIStream, &out), E_FAIL);
  // Only an address this handler marshaled is released, once.
  MemoryStream forged;
  // A real address, but of an object this handler never marshaled, so it has to be turned down by
  // a record of what was marshaled and not by how it looks.
  void* stranger = &forged;
  forged.Write(&stranger, sizeof stranger, nullptr);
  forged.Rewind();
  EXPECT_EQ(marshal->ReleaseMarshalData(&forged), E_INVALIDARG);
  // Reading starts at the stream's current position, which the write left at the end, so the
  // packet is rewound before each release.
  packet.Rewind();
  EXPECT_EQ(marshal->ReleaseMarshalData(&packet), S_OK);
  packet.Rewind();
  // The bytes are the same as in the call that succeeded, so the handler must have forgotten the
  // address on the first release. Accepting it again would drop a reference that nobody holds.
  EXPECT_EQ(marshal->ReleaseMarshalData(&packet), E_INVALIDARG);

  // Other contexts go to the standard marshaler, which marshals within this process only.
  EXPECT_EQ(marshal->GetUnmarshalClass(IID_IAVIStream, film.stream, MSHCTX_INPROC, nullptr, 0, &cls), S_OK);
  EXPECT_EQ(cls, CLSID_StdMarshal);
  MemoryStream std;
  ASSERT_EQ(marshal->MarshalInterface(&std, IID_IAVIStream, film.stream, MSHCTX_INPROC, nullptr, 0), S_OK);
  IMarshal* standard = nullptr;
  // No object is passed because this marshaler is just used to read the packet.
  ASSERT_EQ(CoGetStandardMarshal(IID_IAVIStream, nullptr, MSHCTX_INPROC, nullptr, 0, &standard), S_OK);
  std.Rewind();
  PAVISTREAM back = nullptr;
  ASSERT_EQ(standard->UnmarshalInterface(&std, IID_IAVIStream, reinterpret_cast<LPVOID*>(&back)), S_OK);
  // Within one process the caller gets the original pointer, not a proxy, along with a reference
  // of its own.
  EXPECT_EQ(back, film.stream);
  back->Release();
  std.Rewind();
  EXPECT_EQ(standard->UnmarshalInterface(&std, IID_IAVIStream, reinterpret_cast<LPVOID*>(&back)),
            CO_E_OBJNOTCONNECTED);  // a normal packet is used once
  MemoryStream away;
  EXPECT_EQ(marshal->MarshalInterface(&away, IID_IAVIStream, film.stream, MSHCTX_DIFFERENTMACHINE, nullptr, 0), E_FAIL);
  // The marshalers and the film must be released before the final check, as a single reference
  // left over would keep the module loaded.
  standard->Release();
  marshal->Release();
  film.Close();
  EXPECT_EQ(CanUnloadNow(), S_OK);  // every reference came back
}

TEST(ReelkitServer, DebugOutputFollowsWinIni) {
  // The setting is read at the first message after the module loads.
  CoFreeUnusedLibraries();
  // An instance left loaded by an earlier test could already have read the setting, and the change
  // below would then have no effect.
  ASSERT_EQ(Reelkit(), nullptr);
  // Goes to the WIN.INI in the private directory that HandlerEnvironment sets up.
  ASSERT_TRUE(WriteProfileString("Debug", "REELKIT", "1"));
  TempDir dir;
  kv::test::DebugOutputRecorder debug;
  {
    NewFilm film(dir / "d.flm", 2, 2);
    ASSERT_NE(film.stream, nullptr);
    std::vector<uint8_t> bits = Bits(2, 2, 0);
    // The flags are 0, so the frame isn't marked as a key frame, which provokes the second
    // message.
    EXPECT_EQ(film.stream->Write(0, 1, bits.data(), LONG(bits.size()), 0, nullptr, nullptr), AVIERR_UNSUPPORTED);
  }
  // The whole list is compared, so creating the stream, setting its format and closing the film
  // must add no message of their own.
  EXPECT_EQ(debug.Texts(), (std::vector<std::string>{"REELKIT: File being opened\n",
                                                     "REELKIT: Tried to write a non-key frame to a DIB sequence!\n"}));
  // The film is gone by now, so the module can unload and will read the setting again the next
  // time it loads.
  CoFreeUnusedLibraries();
  ASSERT_EQ(Reelkit(), nullptr);
  // A null value removes the key, so the second half tests a missing setting and not one set to 0.
  ASSERT_TRUE(WriteProfileString("Debug", "REELKIT", nullptr));
  debug.Clear();
  { NewFilm film(dir / "e.flm", 2, 2); }
  // Opening a film gave a message in the first half, so an empty list here is due to the setting
  // and not to a lack of events.
  EXPECT_TRUE(debug.Texts().empty());
}

}  // namespace
