// Encoded frames in a minimal AVI file, read back by ffmpeg and by our own decoders.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/codec/codec.h"
#include "tests/platform/codec/peer.h"

namespace kv::codec::test {
namespace {

// Encodes short clips with FrameEncoder, wraps the packets in an AVI file built in memory, and
// checks that both ffmpeg and FrameDecoder get the source pictures back. The byte helpers nest:
// fields go into bodies, bodies into chunks and chunks into lists, from the inside out because a
// chunk's size precedes its body. In the main test ffmpeg makes a raw clip, a decoder turns it
// into bottom-up frames, and the encoder's packets and key flags feed MinimalAvi. Further tests
// use hand-made headers to check key frame spacing, refused formats and the compressor list.
void Put32(Bytes& b, uint32_t v) {
  // Low byte first on any host, as RIFF requires: 0x10 is written as 10 00 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and leaves the terminator out, so t must have at least four.
void PutTag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }
void PutChunk(Bytes& b, const char* tag, const Bytes& body) {
  PutTag(b, tag);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks start on even offsets. The pad byte is not counted in the size field: a 5-byte
  // body is recorded as 5 but takes 14 bytes with its header.
  if (body.size() & 1) b.push_back(0);
}
// Returns only a body. The caller passes it to PutChunk under LIST or RIFF, so the four type bytes
// count towards that chunk's size.
Bytes List(const char* type, const Bytes& body) {
  Bytes b;
  PutTag(b, type);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// One video stream at 5 frames per second.
Bytes MinimalAvi(const BITMAPINFOHEADER* format, size_t formatSize, const std::vector<Bytes>& frames,
                 const std::vector<bool>& keys) {
  Bytes avih;
  // The main header is 14 words, 56 bytes: 200000 microseconds a frame is 5 frames per second,
  // 0x10 says that an index is present, and the 1 is the number of streams.
  for (uint32_t v : {200000u, 0u, 0u, 0x10u, uint32_t(frames.size()), 0u, 1u, 0u, uint32_t(format->biWidth),
                     uint32_t(format->biHeight), 0u, 0u, 0u, 0u})
    Put32(avih, v);
  Bytes strh;
  PutTag(strh, "vids");
  // Uncompressed formats have biCompression 0, so the handler field falls back to the DIB code.
  Put32(strh, format->biCompression ? format->biCompression : mmioFOURCC('D', 'I', 'B', ' '));
  // Rate 5 over scale 1 gives 5 frames per second and must agree with the 200000 microseconds in
  // avih. The length is counted in frames.
  for (uint32_t v : {0u, 0u, 0u, 1u, 5u, 0u, uint32_t(frames.size()), 0u, 0xFFFFFFFFu, 0u, 0u, 0u}) Put32(strh, v);
  Bytes strl, hdrl, movi, idx1;
  PutChunk(strl, "strh", strh);
  PutChunk(strl, "strf",
           Bytes(reinterpret_cast<const uint8_t*>(format), reinterpret_cast<const uint8_t*>(format) + formatSize));
  PutChunk(hdrl, "avih", avih);
  PutChunk(hdrl, "LIST", List("strl", strl));
  for (size_t i = 0; i < frames.size(); ++i) {
    PutTag(idx1, "00dc");
    Put32(idx1, keys[i] ? 0x10 : 0);
    // Offsets count from the movi tag, so the first frame is at 4. This must be taken before the
    // chunk is appended: after a 10-byte frame, which fills 18 bytes, the next entry says 22.
    Put32(idx1, static_cast<uint32_t>(4 + movi.size()));
    Put32(idx1, static_cast<uint32_t>(frames[i].size()));
    PutChunk(movi, "00dc", frames[i]);
  }
  Bytes riff;
  PutChunk(riff, "LIST", List("hdrl", hdrl));
  PutChunk(riff, "LIST", List("movi", movi));
  PutChunk(riff, "idx1", idx1);
  Bytes file;
  PutChunk(file, "RIFF", List("AVI ", riff));
  return file;
}

struct EncodeCase {
  const char* name;
  DWORD fcc;
  const char* source;        // ffmpeg test pattern
  const char* sourcePixels;  // ffmpeg pixel format of the source frames
  LONG quality;
  double minPsnr;
  // Depth of the encoder's output format, which can differ from the source: cram24 takes 24 bits
  // and yields 16, mjpeg8 takes 8 and yields 24.
  int outBits;
};
constexpr double kExact = std::numeric_limits<double>::infinity();
const EncodeCase kEncodeCases[] = {
    {"copy8", 0, "testsrc=size=32x24:rate=5", "pal8", 0, kExact, 8},
    {"copy24", mmioFOURCC('D', 'I', 'B', ' '), "testsrc=size=32x24:rate=5", "bgr24", 0, kExact, 24},
    {"mjpeg24", mmioFOURCC('M', 'J', 'P', 'G'),
     "gradients=size=32x24:rate=5:speed=0.05:n=2:c0=0x305070:c1=0x70a0c0:seed=1", "bgr24", 9000, 30, 24},
    {"mjpeg8", mmioFOURCC('m', 'j', 'p', 'g'),
     "color=c=white:size=32x24:rate=5,drawbox=x=8:y=8:w=16:h=8:color=black:t=fill", "pal8", 9000, 30, 24},
    {"msvideo1_16", mmioFOURCC('M', 'S', 'V', 'C'),
     "gradients=size=32x24:rate=5:speed=0.05:n=2:c0=0x305070:c1=0x70a0c0:seed=1", "rgb555le", 7500, 30, 16},
    {"cram24", mmioFOURCC('C', 'R', 'A', 'M'),
     "gradients=size=32x24:rate=5:speed=0.05:n=2:c0=0x305070:c1=0x70a0c0:seed=1", "bgr24", 7500, 30, 16},
    {"cinepak24", mmioFOURCC('c', 'v', 'i', 'd'),
     "gradients=size=32x24:rate=5:speed=0.05:n=2:c0=0x305070:c1=0x70a0c0:seed=1", "bgr24", 7500, 30, 24},
};

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, PeerReadsFrames) {
  const EncodeCase& c = GetParam();
  TempDir dir;
  const auto src = dir / "src.avi", out = dir / "out.avi";
  ASSERT_TRUE(RunShell(std::string("ffmpeg -v error -y -f lavfi -i '") + c.source + "'" +
                       " -frames:v 3 -c:v rawvideo -pix_fmt " + c.sourcePixels + " " + Quote(src)));
  // Decoded from the raw source clip, so the PSNR below measures the loss of the encoder under
  // test.
  const Bytes want = RunCapture("ffmpeg -v error -i " + Quote(src) + " -f rawvideo -pix_fmt bgr24 -");
  AviVideo video;
  ASSERT_TRUE(ReadAviVideo(ReadFile(src), video));
  auto dec = FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(video.format.data()), video.format.size());
  ASSERT_TRUE(dec);
  // The source frames as callers hold them: bottom-up at the source depth.
  const BITMAPINFOHEADER* in = dec->Output();
  // OutputSize covers header, colour table and picture. Taking the picture off leaves the format
  // block: 40 + 2304 - 2304 = 40 bytes for a 24-bit 32x24 frame.
  const size_t inSize = dec->OutputSize() - in->biSizeImage;
  auto enc = FrameEncoder::Open(c.fcc, in, inSize, c.quality, 2);
  ASSERT_TRUE(enc);
  EXPECT_EQ(enc->Output()->biBitCount, c.outBits);
  EXPECT_EQ(enc->Output()->biWidth, 32);
  EXPECT_EQ(enc->Output()->biHeight, 24);

  std::vector<Bytes> frames;
  std::vector<bool> keys;
  for (const auto& f : video.frames) {
    Bytes bits(in->biSizeImage);
    // The source clip is raw video, so each frame stands alone and is passed as a key frame.
    ASSERT_TRUE(dec->Decode(f.data.data(), f.data.size(), true, bits.data()));
    Bytes packet;
    bool key = false;
    ASSERT_TRUE(enc->Encode(bits.data(), packet, key));
    ASSERT_FALSE(packet.empty());
    frames.push_back(packet);
    keys.push_back(key);
  }
  EXPECT_TRUE(keys[0]);
  if (c.minPsnr == kExact) {
    // Uncompressed frames do not depend on one another, so they are all keys even though the
    // encoder was opened with an interval of 2.
    EXPECT_TRUE(keys[1] && keys[2]);
  }
  WriteFile(out, MinimalAvi(enc->Output(), enc->OutputSize(), frames, keys));
  const Bytes got = RunCapture("ffmpeg -v error -i " + Quote(out) + " -f rawvideo -pix_fmt bgr24 -");
  // Equal sizes show that ffmpeg found all three frames: 3 * 2304 = 6912 bytes.
  ASSERT_EQ(got.size(), want.size());
  if (c.minPsnr == kExact) {
    EXPECT_EQ(got, want);
  } else {
    EXPECT_GE(Psnr(got, want), c.minPsnr);
  }

  // Our own decoder reads the encoder's output format and frames.
  auto back = FrameDecoder::Open(enc->Output(), enc->OutputSize(), true);
  // Opened for 24-bit output, so that 8-bit and 16-bit results can also be compared with the BGR
  // reference.
  ASSERT_TRUE(back);
  // A row is 96 bytes, already a multiple of four, so packed frames and padded DIB frames have the
  // same size here.
  const size_t frameBytes = 32 * 24 * 3;
  for (size_t i = 0; i < frames.size(); ++i) {
    Bytes bits(back->Output()->biSizeImage);
    ASSERT_TRUE(back->Decode(frames[i].data(), frames[i].size(), keys[i], bits.data()));
    const Bytes ref = TopDownToDib(want.data() + i * frameBytes, 32, 24, 3);
    if (c.minPsnr == kExact) {
      EXPECT_EQ(bits, ref);
    } else {
      EXPECT_GE(Psnr(bits, ref), c.minPsnr) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Compressors, Encode, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames that change in one corner: key frames come at the chosen interval only.
TEST(Encode, KeyFrameInterval) {
  Bytes f(40, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.data());
  h->biSize = 40, h->biWidth = 16, h->biHeight = 16, h->biPlanes = 1, h->biBitCount = 24;
  for (DWORD fcc : {mmioFOURCC('M', 'S', 'V', 'C'), mmioFOURCC('c', 'v', 'i', 'd')}) {
    for (LONG every : {1, 3}) {
      // A new encoder for each pair, so that the interval is counted from frame 0.
      auto enc = FrameEncoder::Open(fcc, h, f.size(), 7500, every);
      ASSERT_TRUE(enc);
      Bytes bits(16 * 16 * 3);
      // A row is 48 bytes, so j / 48 is the row number and the brightness steps from 0 to 240 over
      // 16 rows.
      for (size_t j = 0; j < bits.size(); ++j) bits[j] = static_cast<uint8_t>((j / 48) * 16);
      std::vector<bool> keys;
      for (int i = 0; i < 7; ++i) {
        // Twelve bytes are four pixels of the first stored row. The value ends at 6 * 40 = 240, so
        // it never wraps and each frame differs from the one before.
        for (int j = 0; j < 12; ++j) bits[j] = static_cast<uint8_t>(i * 40);
        Bytes packet;
        bool key = false;
        ASSERT_TRUE(enc->Encode(bits.data(), packet, key));
        keys.push_back(key);
      }
      std::vector<bool> want(7, every == 1);
      // With an interval of 3, frames 0, 3 and 6 are keys and the other four are not.
      for (int i = 0; i < 7; i += every) want[i] = true;
      EXPECT_EQ(keys, want) << std::hex << fcc << " every " << every;
    }
  }
}

TEST(Encode, RefusesWhatItCannotEncode) {
  // Room for a full 256-entry table, so the 8-bit case below is not refused merely for a short
  // block.
  Bytes f(40 + 1024, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.data());
  h->biSize = 40, h->biWidth = 16, h->biHeight = 16, h->biPlanes = 1, h->biBitCount = 24;
  const DWORD mjpg = mmioFOURCC('M', 'J', 'P', 'G');
  // This format is accepted, so each refusal below comes from what is changed after it. Every step
  // puts the previous field back before altering the next.
  EXPECT_TRUE(FrameEncoder::Open(mjpg, h, f.size(), -1, 0));
  EXPECT_FALSE(FrameEncoder::Open(mmioFOURCC('X', 'V', 'I', 'D'), h, f.size(), -1, 0));
  h->biHeight = -16;
  EXPECT_FALSE(FrameEncoder::Open(mjpg, h, f.size(), -1, 0));
  h->biHeight = 16, h->biBitCount = 32;
  EXPECT_FALSE(FrameEncoder::Open(mjpg, h, f.size(), -1, 0));
  h->biBitCount = 8, h->biCompression = BI_RLE8;
  EXPECT_FALSE(FrameEncoder::Open(mjpg, h, f.size(), -1, 0));
  h->biCompression = BI_RGB;
  // 100 bytes hold 25 entries, while biClrUsed 0 at 8 bits calls for 256, or 1024 bytes.
  EXPECT_FALSE(FrameEncoder::Open(mjpg, h, 40 + 100, -1, 0));  // colour table cut off
  h->biBitCount = 24, h->biWidth = 18;                         // Video 1 works in 4x4 blocks
  EXPECT_FALSE(FrameEncoder::Open(mmioFOURCC('M', 'S', 'V', 'C'), h, f.size(), -1, 0));
}

TEST(Encode, CompressorList) {
  const auto list = ListCompressors();
  ASSERT_GE(list.size(), 1u);
  // The uncompressed choice comes first, and the comparison below fixes the order of the rest as
  // well.
  EXPECT_EQ(list[0].fccHandler, mmioFOURCC('D', 'I', 'B', ' '));
  std::vector<DWORD> fccs;
  for (const auto& c : list) {
    EXPECT_FALSE(c.name.empty());
    fccs.push_back(c.fccHandler);
  }
  // The Debian FFmpeg build carries all three encoders.
  EXPECT_EQ(fccs, (std::vector<DWORD>{mmioFOURCC('D', 'I', 'B', ' '), mmioFOURCC('M', 'J', 'P', 'G'),
                                      mmioFOURCC('M', 'S', 'V', 'C'), mmioFOURCC('c', 'v', 'i', 'd')}));
}

}  // namespace
}  // namespace kv::codec::test
