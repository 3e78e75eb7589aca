// Files this layer writes, read back by the peers and by the layer itself.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/avifile/avifile.h"
#include "platform/testsupport/avifile_seam.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

// The library is opened once for the suite, while gtest builds a new fixture object for each test,
// so each starts with its own directory and seams.
class Writing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }
  TempDir dir;
  kv::test::ScopedAviSeams seams;
};

AVISTREAMINFO VideoInfo(DWORD rate = 15) {
  AVISTREAMINFO si{};
  si.fccType = streamtypeVIDEO;
  si.dwScale = 1;
  si.dwRate = rate;
  si.dwQuality = 10000;
  std::strcpy(si.szName, "pictures");
  return si;
}

AVISTREAMINFO AudioInfo() {
  AVISTREAMINFO si{};
  si.fccType = streamtypeAUDIO;
  si.dwScale = 1;
  si.dwRate = 1;  // the format decides
  std::strcpy(si.szName, "tone");
  return si;
}

// WIDTHBYTES rounds a row's bits up to whole 4-byte units: 30 pixels are 720 bits or 90 bytes,
// stored as 92, so a height of 10 gives an image size of 920. The positive height marks the rows
// as bottom-up. A width of 0 passes through unchecked, which CallsOutOfOrderFail uses to build a
// format that must be refused.
Bytes Bih24(int w, int h) {
  BITMAPINFOHEADER bih{40, w, h, 1, 24, BI_RGB, static_cast<DWORD>(WIDTHBYTES(w * 24) * h), 0, 0, 0, 0};
  return Bytes(reinterpret_cast<uint8_t*>(&bih), reinterpret_cast<uint8_t*>(&bih) + sizeof bih);
}

// A 24-bit bottom-up frame whose pixels depend on the frame number.
Bytes Pixels(int w, int h, int frame) {
  Bytes b(static_cast<size_t>(WIDTHBYTES(w * 24) * h));
  // Row padding gets values too, so reading back through the layer compares those bytes as well.
  // From one frame to the next each byte shifts by 31 (modulo 256), so a repeated or swapped frame
  // can't compare equal.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + frame * 31);
  return b;
}

// The same frame top-down without padding, as ffmpeg gives it.
Bytes TopDown(const Bytes& dib, int w, int h) {
  Bytes out;
  const size_t stride = WIDTHBYTES(w * 24);
  // The last stored row comes out first. At w = 30 each step is 92 bytes but 90 are copied, which
  // drops the padding; the colour bytes keep their order.
  for (int y = h - 1; y >= 0; --y) out.insert(out.end(), dib.begin() + y * stride, dib.begin() + y * stride + w * 3);
  return out;
}

TEST_F(Writing, WavReadBackAndBySox) {
  const std::string path = dir / "out.wav";
  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  AVISTREAMINFO si = AudioInfo();
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIFileCreateStream(file, &s, &si), AVIERR_OK);
  Ref<IAVIStream> second;
  EXPECT_EQ(AVIFileCreateStream(file, &second, &si), AVIERR_UNSUPPORTED);
  AVISTREAMINFO video = VideoInfo();
  EXPECT_EQ(AVIFileCreateStream(file, &second, &video), AVIERR_UNSUPPORTED);
  Bytes format = Pcm(2, 22050, 16);  // a 16-byte record
  Bytes samples(4 * 1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 13);
  EXPECT_EQ(AVIStreamWrite(s, 0, 250, samples.data(), 1000, 0, nullptr, nullptr), AVIERR_UNSUPPORTED);  // no format
  ASSERT_EQ(AVIStreamSetFormat(s, 0, format.data(), static_cast<LONG>(format.size())), AVIERR_OK);
  AVISTREAMINFO after = InfoOf(s);
  EXPECT_EQ(after.dwSampleSize, 4u);
  // The quotient is compared because the rate may be stored as any equal fraction, such as 88200
  // over 4. The 1/1 given at creation has been replaced by now.
  EXPECT_EQ(after.dwRate / after.dwScale, 22050u);
  LONG put = 0, bytes = 0;
  ASSERT_EQ(AVIStreamWrite(s, 0, 250, samples.data(), 1000, 0, &put, &bytes), AVIERR_OK);
  EXPECT_EQ(put, 250);
  EXPECT_EQ(bytes, 1000);
  // The next free sample is 250. Both refused writes must leave it there, or the append at 250
  // below would fail.
  EXPECT_EQ(AVIStreamWrite(s, 100, 250, samples.data(), 1000, 0, nullptr, nullptr), AVIERR_BADPARAM);  // appends only
  EXPECT_EQ(AVIStreamWrite(s, 250, 250, samples.data(), 999, 0, nullptr, nullptr), AVIERR_BADPARAM);   // half a block
  ASSERT_EQ(AVIStreamWrite(s, 250, 750, samples.data() + 1000, 3000, 0, nullptr, nullptr), AVIERR_OK);
  Bytes other = Pcm(1, 8000, 8);
  EXPECT_EQ(AVIStreamSetFormat(s, 0, other.data(), static_cast<LONG>(other.size())), AVIERR_UNSUPPORTED);
  // Readable through the same stream at once.
  EXPECT_EQ(AVIStreamLength(s), 1000);
  EXPECT_EQ(ReadAll(s), samples);
  // The file is complete once its last reference goes, and the stream holds one too, so both are
  // dropped before sox opens it.
  s.reset();
  file.reset();
  EXPECT_EQ(Capture("sox --i -r " + Quote(path)), Bytes({'2', '2', '0', '5', '0', '\n'}));
  EXPECT_EQ(Capture("sox --i -c " + Quote(path)), Bytes({'2', '\n'}));
  EXPECT_EQ(Capture("sox " + Quote(path) + " -t raw -"), samples);
  // A 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data header make 44. The 4000 sample
  // bytes are even, so no pad byte follows.
  EXPECT_EQ(ReadFile(path).size(), 44 + samples.size());
  Seed("riff", "written.wav", ReadFile(path));
}

// A video stream and an audio stream, written as AVISave writes them.
void WriteClip(const std::string& path, int frames, int w, int h, const Bytes& audio) {
  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  AVISTREAMINFO vi = VideoInfo(), ai = AudioInfo();
  Ref<IAVIStream> v, a;
  ASSERT_EQ(AVIFileCreateStream(file, &v, &vi), AVIERR_OK);
  // Both streams are created and given their formats before any data is written, because writing
  // fixes the header; the attempt to add a third stream at the end shows it.
  Bytes vf = Bih24(w, h), af = Pcm(1, 8000, 8);
  ASSERT_EQ(AVIStreamSetFormat(v, 0, vf.data(), static_cast<LONG>(vf.size())), AVIERR_OK);
  ASSERT_EQ(AVIFileCreateStream(file, &a, &ai), AVIERR_OK);
  ASSERT_EQ(AVIStreamSetFormat(a, 0, af.data(), static_cast<LONG>(af.size())), AVIERR_OK);
  // Whole division: 2665 bytes over 5 frames is 533 each. A remainder would not be written, so
  // callers pass a length that is a multiple of the frame count.
  const LONG perFrame = static_cast<LONG>(audio.size()) / frames;
  for (int f = 0; f < frames; ++f) {
    Bytes px = Pixels(w, h, f);
    ASSERT_EQ(AVIStreamWrite(v, f, 1, px.data(), static_cast<LONG>(px.size()), AVIIF_KEYFRAME, nullptr, nullptr),
              AVIERR_OK);
    // With 8-bit mono a sample is one byte, so f * perFrame serves both as the start sample and as
    // the byte offset, and perFrame as both counts.
    ASSERT_EQ(AVIStreamWrite(a, f * perFrame, perFrame, const_cast<uint8_t*>(audio.data()) + f * perFrame, perFrame, 0,
                             nullptr, nullptr),
              AVIERR_OK);
  }
  AVISTREAMINFO late = VideoInfo();
  // Returning releases the streams and then the file, which finishes it, so callers can read the
  // path at once.
  Ref<IAVIStream> extra;
  EXPECT_EQ(AVIFileCreateStream(file, &extra, &late), AVIERR_UNSUPPORTED);  // the header is laid out
}

TEST_F(Writing, AviReadByFfmpegAndBack) {
  const int w = 30, h = 10, frames = 5;  // rows padded to 92 bytes
  Bytes audio(frames * 533);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(128 + (i % 50));
  const std::string path = dir / "clip.avi";
  WriteClip(path, frames, w, h, audio);
  Seed("riff", "written.avi", ReadFile(path));
  EXPECT_EQ(Probe(path, "v", "nb_read_frames"), std::to_string(frames));
  EXPECT_EQ(Probe(path, "v", "width") + "x" + Probe(path, "v", "height"), "30x10");
  EXPECT_EQ(Probe(path, "a", "sample_rate"), "8000");
  Bytes expected;
  for (int f = 0; f < frames; ++f) Append(expected, TopDown(Pixels(w, h, f), w, h));
  EXPECT_EQ(FfmpegFrames(path), expected);
  EXPECT_EQ(FfmpegSamples(path, "u8"), audio);
  // ffprobe sees every frame as a key frame.
  Bytes flags = Capture("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " + Quote(path));
  EXPECT_EQ(std::count(flags.begin(), flags.end(), 'K'), frames);

  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
  AVIFILEINFO fi{};
  ASSERT_EQ(AVIFileInfo(file, &fi, sizeof fi), AVIERR_OK);
  EXPECT_EQ(fi.dwStreams, 2u);
  EXPECT_EQ(fi.dwWidth, 30u);
  EXPECT_EQ(fi.dwLength, 5u);
  Ref<IAVIStream> v, a;
  ASSERT_EQ(AVIFileGetStream(file, &v, streamtypeVIDEO, 0), AVIERR_OK);
  ASSERT_EQ(AVIFileGetStream(file, &a, streamtypeAUDIO, 0), AVIERR_OK);
  EXPECT_STREQ(InfoOf(v).szName, "pictures");
  Bytes frames0;
  for (int f = 0; f < frames; ++f) Append(frames0, Pixels(w, h, f));
  EXPECT_EQ(ReadAll(v), frames0);
  EXPECT_EQ(ReadAll(a), audio);
  PAVISTREAM created = nullptr;
  AVISTREAMINFO vi = VideoInfo();
  EXPECT_EQ(AVIFileCreateStream(file, &created, &vi), AVIERR_READONLY);
  Bytes px = Pixels(w, h, 0);
  // Frame 5 would be the next in line and its data has the right size, so the read-only file is
  // the reason left to refuse it.
  EXPECT_EQ(AVIStreamWrite(v, 5, 1, px.data(), static_cast<LONG>(px.size()), AVIIF_KEYFRAME, nullptr, nullptr),
            AVIERR_READONLY);
}

TEST_F(Writing, PalettedVideoReadByFfmpeg) {
  const std::string path = dir / "pal.avi";
  // The colour table must follow the header directly, as in a packed DIB: 40 bytes and 4 entries
  // of 4 make the 56 passed as the format size. Entries are blue, green, red, reserved, so the
  // first one is pure red.
  struct {
    BITMAPINFOHEADER bih;
    RGBQUAD colours[4];
  } format = {{40, 8, 4, 1, 8, BI_RGB, 32, 0, 0, 4, 0},
              {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 99, 199, 0}}};
  {
    Ref<IAVIFile> file;
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
    AVISTREAMINFO vi = VideoInfo();
    Ref<IAVIStream> v;
    ASSERT_EQ(AVIFileCreateStream(file, &v, &vi), AVIERR_OK);
    ASSERT_EQ(AVIStreamSetFormat(v, 0, &format, sizeof format), AVIERR_OK);
    for (int f = 0; f < 2; ++f) {
      Bytes px(32);
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i + f) % 4);
      ASSERT_EQ(AVIStreamWrite(v, f, 1, px.data(), 32, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    }
  }
  Bytes rgb = FfmpegFrames(path);
  ASSERT_EQ(rgb.size(), 2u * 8 * 4 * 3);
  // Frame 0, top row (the last DIB row): indexes (24 + x) % 4.
  for (int x = 0; x < 8; ++x) {
    // The top row starts at byte 24 of the frame, and 24 % 4 is 0, so x = 0 has colour 0 and must
    // come out as 0, 0, 255.
    const RGBQUAD& c = format.colours[(24 + x) % 4];
    EXPECT_EQ(rgb[x * 3 + 0], c.rgbBlue) << x;
    EXPECT_EQ(rgb[x * 3 + 1], c.rgbGreen) << x;
    EXPECT_EQ(rgb[x * 3 + 2], c.rgbRed) << x;
  }
}

TEST_F(Writing, PastTheRiffLimitTheFileContinuesInOpenDmlChunks) {
  // The lowered limit of 16384 bytes lets a small clip cross it: 30 frames of 2304 bytes and 8010
  // bytes of sound are 77130 bytes. It is set before WriteClip so that it holds for the whole
  // file.
  kv::test::SetAviRiffLimit(16 << 10);
  const int w = 32, h = 24, frames = 30;  // 2304-byte frames: about 70 KB in all
  Bytes audio(frames * 267);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 5);
  const std::string path = dir / "big.avi";
  WriteClip(path, frames, w, h, audio);
  Bytes file = ReadFile(path);
  Seed("riff", "opendml.avi", file);
  auto count = [&](const char* id) {
    size_t n = 0;
    // This compares at each byte offset, not just at chunk starts. Neighbouring bytes rise by 7
    // within a frame and by 5 within the sound (modulo 256), which none of the ids counted below
    // do throughout, so those runs can't spell one.
    for (size_t i = 0; i + 4 <= file.size(); ++i) n += std::memcmp(&file[i], id, 4) == 0;
    return n;
  };
  EXPECT_GE(count("AVIX"), 3u);
  EXPECT_EQ(count("indx"), 2u);
  EXPECT_GE(count("ix00"), 4u);
  EXPECT_EQ(count("idx1"), 1u);
  EXPECT_EQ(count("dmlh"), 1u);
  EXPECT_EQ(Probe(path, "v", "nb_read_frames"), std::to_string(frames));
  Bytes expected;
  for (int f = 0; f < frames; ++f) Append(expected, TopDown(Pixels(w, h, f), w, h));
  EXPECT_EQ(FfmpegFrames(path), expected);
  EXPECT_EQ(FfmpegSamples(path, "u8"), audio);
  // Read back through the standard indexes.
  Ref<IAVIStream> v, a;
  ASSERT_EQ(AVIStreamOpenFromFile(&v, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIStreamOpenFromFile(&a, path.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr), AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(v), frames);
  Bytes raw;
  for (int f = 0; f < frames; ++f) Append(raw, Pixels(w, h, f));
  EXPECT_EQ(ReadAll(v), raw);
  EXPECT_EQ(ReadAll(a), audio);
  // Every frame was written with AVIIF_KEYFRAME, so the search stops where it starts. Frame 17
  // comes after 17 * 2304 = 39168 bytes of pictures, well beyond the first 16384.
  EXPECT_EQ(AVIStreamFindSample(v, 17, FIND_PREV | FIND_KEY), 17);
}

TEST_F(Writing, AStreamKeepsItsFileAliveAndItsLastReleaseFinishesIt) {
  const std::string path = dir / "temp.avi";
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  AVISTREAMINFO vi = VideoInfo();
  PAVISTREAM v = nullptr;
  ASSERT_EQ(AVIFileCreateStream(file, &v, &vi), AVIERR_OK);
  Bytes format = Bih24(4, 2);
  ASSERT_EQ(AVIStreamSetFormat(v, 0, format.data(), 40), AVIERR_OK);
  EXPECT_EQ(AVIFileRelease(file), 1u);  // the stream's reference remains
  Bytes px = Pixels(4, 2, 3);
  for (int f = 0; f < 3; ++f)
    ASSERT_EQ(AVIStreamWrite(v, f, 1, px.data(), static_cast<LONG>(px.size()), AVIIF_KEYFRAME, nullptr, nullptr),
              AVIERR_OK);
  // The count falls to 0 here, which finishes the file: it can be opened by path straight after.
  EXPECT_EQ(AVIStreamRelease(v), 0u);
  Ref<IAVIStream> back;
  ASSERT_EQ(AVIStreamOpenFromFile(&back, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(back), 3);
  EXPECT_EQ(ReadAll(back), Cat({px, px, px}));
}

TEST_F(Writing, CallsOutOfOrderFail) {
  const std::string path = dir / "x.avi";
  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  AVISTREAMINFO vi = VideoInfo();
  Ref<IAVIStream> v;
  ASSERT_EQ(AVIFileCreateStream(file, &v, &vi), AVIERR_OK);
  AVISTREAMINFO zero = VideoInfo();
  zero.dwRate = 0;
  Ref<IAVIStream> z;
  EXPECT_EQ(AVIFileCreateStream(file, &z, &zero), AVIERR_BADPARAM);
  Bytes px = Pixels(4, 2, 0);
  EXPECT_EQ(AVIStreamWrite(v, 0, 1, px.data(), 24, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_UNSUPPORTED);
  Bytes bad = Bih24(0, 2);
  EXPECT_EQ(AVIStreamSetFormat(v, 0, bad.data(), 40), AVIERR_BADFORMAT);
  EXPECT_EQ(AVIStreamSetFormat(v, 0, bad.data(), 20), AVIERR_BADFORMAT);
  Bytes format = Bih24(4, 2);
  ASSERT_EQ(AVIStreamSetFormat(v, 0, format.data(), 40), AVIERR_OK);
  // A video write carries a single frame, and frame numbers may not skip: the next is 0, so 3 is
  // refused. The write at 0 that follows shows that neither attempt moved the position.
  EXPECT_EQ(AVIStreamWrite(v, 0, 2, px.data(), 24, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_BADPARAM);
  EXPECT_EQ(AVIStreamWrite(v, 3, 1, px.data(), 24, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_BADPARAM);
  ASSERT_EQ(AVIStreamWrite(v, 0, 1, px.data(), 24, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
  Bytes wider = Bih24(8, 2);
  // Once a frame is in, the format is fixed; setting an identical one is accepted as no change.
  EXPECT_EQ(AVIStreamSetFormat(v, 0, wider.data(), 40), AVIERR_UNSUPPORTED);
  EXPECT_EQ(AVIStreamSetFormat(v, 0, format.data(), 40), AVIERR_OK);  // the same format again
}

}  // namespace
}  // namespace kv::avitest
