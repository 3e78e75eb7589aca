#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "handlers/filmstrip/filmfmt/FilmStripFile.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

using kv::test::Capture;
using kv::test::Quote;

std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> Be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

std::vector<uint8_t> Trailer(int32_t frames, int packing, int width, int height, int leading, int fps = 0) {
  std::vector<uint8_t> t = {'R', 'a', 'n', 'd'};
  for (const auto& part : {Be32(uint32_t(frames)), Be16(uint32_t(packing)), Be16(0), Be16(uint32_t(width)),
                           Be16(uint32_t(height)), Be16(uint32_t(leading)), Be16(uint32_t(fps))})
    t.insert(t.end(), part.begin(), part.end());
  t.resize(36, 0);
  return t;
}

void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "filmstrip";
  std::filesystem::create_directories(dir);
  kv::test::WriteBytes((dir / name).string(), bytes);
}

// Frame i of a test sequence, 24-bit, in RGB order top row first.
kv::test::Picture Frame(int w, int h, int i) {
  kv::test::Picture p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.rgb.insert(p.rgb.end(), {uint8_t(x * 8 + i * 50), uint8_t(y * 9), uint8_t(i * 40 + x + y)});
  return p;
}

void Fill(CMDib& dib, const kv::test::Picture& p) {
  ASSERT_TRUE(dib.Size(p.width, p.height, 24));
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = dib.Pixel(0, p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      row[3 * x] = p.At(x, y)[2];
      row[3 * x + 1] = p.At(x, y)[1];
      row[3 * x + 2] = p.At(x, y)[0];
    }
  }
}

kv::test::Picture PictureOf(CMDib& dib) {
  kv::test::Picture p{dib.Width(), dib.Height(), {}};
  for (int y = 0; y < p.height; ++y) {
    const BYTE* row = dib.Pixel(0, p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) p.rgb.insert(p.rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return p;
}

// The frames FFmpeg's filmstrip reader decodes, as RGB. Every frame is passed through, since a
// trailer's rate of 0 leaves FFmpeg without frame times. Its reader does not stop at the frame
// count: it takes the trailer for one more frame, fails to decode it (unless it is as large as
// a frame) and exits with an error, so only the output counts.
std::string PeerFrames(const std::string& file) {
  return Capture("ffmpeg -v error -f filmstrip -i " + Quote(file) +
                 " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

TEST(FilmStripPeers, ReadsWhatFFmpegWrites) {
  kv::test::TempDir dir;
  std::string file = dir / "ff.flm";
  const std::string source = "-f lavfi -i testsrc=size=32x24:rate=5 -frames:v 3";
  ASSERT_TRUE(kv::test::Shell("ffmpeg -v error " + source + " -pix_fmt rgba -f filmstrip " + Quote(file)));
  bool ok = false;
  std::string want = Capture("ffmpeg -v error " + source + " -f rawvideo -pix_fmt rgb24 - 2>/dev/null", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(want.size(), 3u * 32 * 24 * 3);

  FilmStripFile f;
  FilmStripHeader h;
  ASSERT_TRUE(f.Open(file.c_str(), MMIO_READ, h));
  EXPECT_EQ(f.NumFrames(), 3);
  EXPECT_EQ(f.Width(), 32);
  EXPECT_EQ(f.Height(), 24);
  EXPECT_EQ(h.data.m_framesPerSec, 5);
  for (int i = 0; i < 3; ++i) {
    CMDib dib;
    ASSERT_EQ(f.ReadFrame(i, dib), 32 * 24 * 4);
    kv::test::Picture p = PictureOf(dib);
    EXPECT_EQ(std::memcmp(p.rgb.data(), want.data() + i * 32 * 24 * 3, p.rgb.size()), 0) << "frame " << i;
  }
  f.Close();
  WriteSeed("ffmpeg", kv::test::ReadBytes(file));
}

TEST(FilmStripPeers, FFmpegReadsWhatWeWrite) {
  kv::test::TempDir dir;
  std::string file = dir / "ours.flm";
  std::string want;
  {
    FilmStripFile f;
    ASSERT_FALSE(f.Open(file.c_str(), MMIO_CREATE | MMIO_WRITE));  // a new file has no trailer yet
    for (int i = 0; i < 3; ++i) {
      kv::test::Picture p = Frame(20, 12, i);
      want.append(p.rgb.begin(), p.rgb.end());
      CMDib dib;
      Fill(dib, p);
      ASSERT_EQ(f.WriteFrame(i, dib), 20 * 12 * 4);
    }
    f.Close();
  }
  EXPECT_EQ(PeerFrames(file), want);
  bool ok = false;
  EXPECT_EQ(Capture("ffprobe -v error -f filmstrip -select_streams v -count_frames -show_entries "
                    "stream=width,height,nb_read_frames -of csv=p=0 " +
                        Quote(file),
                    &ok),
            "20,12,3\n");
  WriteSeed("ours", kv::test::ReadBytes(file));
}

TEST(FilmStripLayout, ThreeFramesAndTrailerExactly) {
  kv::test::TempDir dir;
  std::string file = dir / "three.flm";
  FilmStripFile f;
  f.Open(file.c_str(), MMIO_CREATE | MMIO_WRITE);
  CMDib dib;
  ASSERT_TRUE(dib.Size(160, 120, 24));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f.WriteFrame(i, dib), 76800);
  f.Close();
  std::vector<uint8_t> bytes = kv::test::ReadBytes(file);
  ASSERT_EQ(bytes.size(), 3u * 76800 + 36);
  std::vector<uint8_t> trailer(bytes.end() - 36, bytes.end());
  EXPECT_EQ(trailer, Trailer(3, 0, 160, 120, 0));
}

TEST(FilmStripLayout, LeadingRowsBetweenFrames) {
  // Two frames of 2 x 2 with 2 leading rows: frame 1 starts at 2 x (2 + 2) x 4 = 32.
  std::vector<uint8_t> bytes;
  for (int frame = 0; frame < 2; ++frame) {
    for (int p = 0; p < 4; ++p)
      bytes.insert(bytes.end(), {uint8_t(10 * frame + p), uint8_t(100 + p), uint8_t(200), 255});
    bytes.insert(bytes.end(), 16, 0x77);  // the gap
  }
  std::vector<uint8_t> t = Trailer(2, 0, 2, 2, 2, 15);
  bytes.insert(bytes.end(), t.begin(), t.end());
  kv::test::TempDir dir;
  std::string file = dir / "lead.flm";
  kv::test::WriteBytes(file, bytes);
  WriteSeed("leading", bytes);

  FilmStripFile f;
  FilmStripHeader h;
  ASSERT_TRUE(f.Open(file.c_str(), MMIO_READ, h));
  EXPECT_EQ(h.Position(1), 32u);
  CMDib dib;
  ASSERT_EQ(f.ReadFrame(1, dib), 16);
  kv::test::Picture p = PictureOf(dib);
  EXPECT_EQ(p.At(0, 0)[0], 10);  // byte 0 of a pixel is red
  EXPECT_EQ(p.At(1, 0)[0], 11);
  EXPECT_EQ(p.At(1, 1)[1], 103);
  EXPECT_EQ(p.At(0, 1)[2], 200);
  // FFmpeg sees the same two frames.
  std::string peer = PeerFrames(file);
  ASSERT_GE(peer.size(), 24u);  // with leading rows the trailer holds a whole frame for FFmpeg
  EXPECT_EQ(std::memcmp(peer.data() + 12, p.rgb.data(), 12), 0);

  // Frames outside the file leave the DIB as it was.
  EXPECT_EQ(f.ReadFrame(-1, dib), 0);
  EXPECT_EQ(f.ReadFrame(2, dib), 0);
  EXPECT_EQ(f.Error(), FSERR_RANGE);
  EXPECT_EQ(PictureOf(dib).rgb, p.rgb);
}

TEST(FilmStripOpen, HostileTrailers) {
  struct Case {
    const char* name;
    size_t frameBytes;  // bytes before the trailer
    std::vector<uint8_t> trailer;
    int error;
  };
  const Case cases[] = {
      {"short", 20, {}, FSERR_NOTRAILER},
      {"under72", 16, Trailer(1, 0, 2, 2, 0), FSERR_NOTRAILER},  // a trailer is read only at 36 or later
      {"nosignature", 64, std::vector<uint8_t>(36, 0), FSERR_NOTRAILER},
      {"packing", 64, Trailer(1, 1, 4, 4, 0), FSERR_PACKING},
      {"negativewidth", 64, Trailer(1, 0, 0xFFFC, 4, 0), FSERR_SIZE},
      {"zeroheight", 64, Trailer(1, 0, 4, 0, 0), FSERR_SIZE},
      {"negativeleading", 64, Trailer(1, 0, 4, 4, 0xFFFF), FSERR_SIZE},
      {"negativeframes", 64, Trailer(-1, 0, 4, 4, 0), FSERR_SIZE},
      {"pastend", 64, Trailer(2, 0, 4, 4, 0), FSERR_PASTEND},
      {"hugeframes", 64, Trailer(0x7FFFFFFF, 0, 0x7FFF, 0x7FFF, 0x7FFF), FSERR_PASTEND},
      {"leadingpastend", 64, Trailer(1, 0, 4, 4, 1), FSERR_PASTEND},
  };
  kv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.frameBytes, 0x42);
    bytes.insert(bytes.end(), c.trailer.begin(), c.trailer.end());
    std::string file = dir / (std::string(c.name) + ".flm");
    kv::test::WriteBytes(file, bytes);
    WriteSeed(c.name, bytes);
    FilmStripFile f;
    FilmStripHeader h;
    EXPECT_FALSE(f.Open(file.c_str(), MMIO_READWRITE, h));
    EXPECT_EQ(f.Error(), c.error);
    EXPECT_EQ(f.NumFrames(), 0);  // the file describes no frames
    CMDib dib;
    EXPECT_EQ(f.ReadFrame(0, dib), 0);
    EXPECT_FALSE(dib.Valid());
    // A file that is not a valid filmstrip is never written to.
    CMDib frame;
    ASSERT_TRUE(frame.Size(4, 4, 24));
    EXPECT_EQ(f.WriteFrame(0, frame), -1);
    EXPECT_EQ(f.Error(), FSERR_NOTFILMSTRIP);
    f.Close();
    EXPECT_EQ(kv::test::ReadBytes(file), bytes);
  }
  FilmStripFile f;
  EXPECT_FALSE(f.Open((dir / "missing.flm").c_str(), MMIO_READ));
  EXPECT_EQ(f.Error(), FSERR_OPEN);
}

TEST(FilmStripWrite, GapsAppendsAndSizes) {
  kv::test::TempDir dir;
  std::string file = dir / "gap.flm";
  {
    // Frame 4 first: frames 0 to 3 are blank at frame 4's size.
    FilmStripFile f;
    f.Open(file.c_str(), MMIO_CREATE | MMIO_WRITE);
    CMDib dib;
    Fill(dib, Frame(6, 4, 4));
    ASSERT_EQ(f.WriteFrame(4, dib), 96);
    // A frame of another size is refused and nothing is written.
    CMDib other;
    ASSERT_TRUE(other.Size(7, 4, 24));
    EXPECT_EQ(f.WriteFrame(5, other), -1);
    EXPECT_EQ(f.Error(), FSERR_FRAMESIZE);
    CMDib eight;
    ASSERT_TRUE(eight.Size(6, 4, 8));
    EXPECT_EQ(f.WriteFrame(5, eight), -1);
    f.Close();
  }
  std::vector<uint8_t> bytes = kv::test::ReadBytes(file);
  ASSERT_EQ(bytes.size(), 5u * 96 + 36);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 36, bytes.end()), Trailer(5, 0, 6, 4, 0));
  std::string peer = PeerFrames(file);
  ASSERT_EQ(peer.size(), 5u * 72);
  EXPECT_EQ(peer.substr(0, 72), std::string(72, '\0'));
  kv::test::Picture four = Frame(6, 4, 4);
  EXPECT_EQ(peer.substr(4 * 72), std::string(four.rgb.begin(), four.rgb.end()));

  {
    // Opened again (not created): a frame replaced, one appended; the trailer follows them.
    FilmStripFile f;
    FilmStripHeader h;
    ASSERT_TRUE(f.Open(file.c_str(), MMIO_READWRITE, h));
    CMDib dib;
    Fill(dib, Frame(6, 4, 1));
    ASSERT_EQ(f.WriteFrame(1, dib), 96);
    Fill(dib, Frame(6, 4, 5));
    ASSERT_EQ(f.WriteFrame(5, dib), 96);
    EXPECT_EQ(f.NumFrames(), 6);
    CMDib back;
    ASSERT_EQ(f.ReadFrame(1, back), 96);
    EXPECT_EQ(PictureOf(back).rgb, Frame(6, 4, 1).rgb);
    f.Close();
  }
  bytes = kv::test::ReadBytes(file);
  ASSERT_EQ(bytes.size(), 6u * 96 + 36);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 36, bytes.end()), Trailer(6, 0, 6, 4, 0));
  peer = PeerFrames(file);
  ASSERT_EQ(peer.size(), 6u * 72);
  kv::test::Picture one = Frame(6, 4, 1), five = Frame(6, 4, 5);
  EXPECT_EQ(peer.substr(72, 72), std::string(one.rgb.begin(), one.rgb.end()));
  EXPECT_EQ(peer.substr(5 * 72), std::string(five.rgb.begin(), five.rgb.end()));
  WriteSeed("appended", bytes);

  {
    // A file opened for reading only: writes fail, and closing leaves it as it was.
    FilmStripFile f;
    FilmStripHeader h;
    ASSERT_TRUE(f.Open(file.c_str(), MMIO_READ, h));
    CMDib dib;
    Fill(dib, Frame(6, 4, 2));
    EXPECT_EQ(f.WriteFrame(6, dib), -1);
    EXPECT_EQ(f.WriteFrame(0, dib), -1);
    f.Close();
  }
  EXPECT_EQ(kv::test::ReadBytes(file), bytes);
}

TEST(FilmStripHelpers, ByteOrder) {
  EXPECT_EQ(SwitchWordOrder(0x1234), 0x3412);
  EXPECT_EQ(SwitchDWordOrder(0x12345678u), 0x78563412u);
  FilmPixel p = Value(1, 2, 3, 4);
  EXPECT_EQ(std::memcmp(&p, "\x01\x02\x03\x04", 4), 0);
  FilmStripHeader h;
  EXPECT_TRUE(h.HasSignature());
  h.data.m_width = 32767;
  h.data.m_height = 32767;
  h.data.m_leading = 32767;
  EXPECT_EQ(h.Position(1000), 0xFFFFFFFFu);  // never wraps
}

}  // namespace
