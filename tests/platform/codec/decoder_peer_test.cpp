// Frames written by ffmpeg and ImageMagick, decoded here and compared with the peers' own decoding.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/codec/codec.h"
#include "tests/platform/codec/peer.h"

namespace kv::codec::test {
namespace {

// Has ffmpeg and ImageMagick write clips and bitmaps, decodes them with FrameDecoder and compares
// the pixels with what the same tool decodes from the same file. A table row gives the tool's
// options and the expected format; the test body writes the file to a TempDir, separates the
// format block from the frame data, opens a decoder and calls Decode. AVI files are split by
// ReadAviVideo, while BMP files are split by the offset in their file header. The tools return
// top-down BGR, so TopDownToDib brings it to the decoder's layout before the comparison.
const BITMAPINFOHEADER* Header(const Bytes& b) { return reinterpret_cast<const BITMAPINFOHEADER*>(b.data()); }

struct AviCase {
  const char* name;
  const char* size;
  const char* encode;  // ffmpeg output options
  double minPsnr;      // infinity: byte-exact
  int outBits;         // Output()->biBitCount without want24
};

// A marker tested by equality: a row that carries it is compared byte for byte and needs no PSNR
// threshold.
constexpr double kExact = std::numeric_limits<double>::infinity();

// Width 30 makes row padding matter: 90 bytes of BGR are stored as 92, and 30 palette indices as
// 32. The 32x24 rows divide evenly into 4x4 blocks and into halved chroma planes.
const AviCase kAviCases[] = {
    {"bgr24", "30x20", "-c:v rawvideo -pix_fmt bgr24", kExact, 24},
    {"pal8", "30x20", "-c:v rawvideo -pix_fmt pal8", kExact, 8},
    {"rgb555", "30x20", "-c:v rawvideo -pix_fmt rgb555le", kExact, 16},
    {"yuy2", "32x24", "-c:v rawvideo -pix_fmt yuyv422", 40, 24},
    {"uyvy", "32x24", "-c:v rawvideo -pix_fmt uyvy422", 40, 24},
    {"i420", "32x24", "-c:v rawvideo -pix_fmt yuv420p", 40, 24},
    {"msvideo1", "32x24", "-c:v msvideo1", 40, 24},
    {"mjpeg", "32x24", "-c:v mjpeg -q:v 3", 40, 24},
    {"cinepak", "32x24", "-c:v cinepak", 40, 24},
    {"huffyuv", "32x24", "-c:v huffyuv -pix_fmt rgb24", 40, 24},
    {"mpeg4", "32x24", "-c:v mpeg4 -vtag XVID -q:v 2", 40, 24},
    {"h264", "32x24", "-c:v libx264 -bf 0 -crf 10", 40, 24},
};

class AviDecode : public ::testing::TestWithParam<AviCase> {};

TEST_P(AviDecode, MatchesFfmpeg) {
  const AviCase& c = GetParam();
  TempDir dir;
  const auto avi = dir / "clip.avi";
  ASSERT_TRUE(RunShell(std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=") + c.size + ":rate=5 -frames:v 3 " +
                       c.encode + " " + Quote(avi)));
  // The reference is decoded from the encoded clip, not from the test pattern, so encoding loss is
  // on both sides and only differences between decoders lower the score.
  const Bytes ref = RunCapture("ffmpeg -v error -i " + Quote(avi) + " -f rawvideo -pix_fmt bgr24 -");
  AviVideo video;
  ASSERT_TRUE(ReadAviVideo(ReadFile(avi), video));
  ASSERT_EQ(video.frames.size(), 3u);
  const BITMAPINFOHEADER* in = Header(video.format);
  const int w = in->biWidth, h = in->biHeight < 0 ? -in->biHeight : in->biHeight;
  // ffmpeg packs rawvideo rows without padding: 30x20 gives 1800 bytes a frame and 5400 for the
  // three.
  const size_t frameBytes = size_t(w) * h * 3;
  ASSERT_EQ(ref.size(), 3 * frameBytes);

  // Two decoders, because inter-coded streams carry state from frame to frame and each output mode
  // has to see the whole sequence.
  auto d24 = FrameDecoder::Open(in, video.format.size(), true);
  auto native = FrameDecoder::Open(in, video.format.size(), false);
  ASSERT_TRUE(d24 && native);
  EXPECT_EQ(d24->Output()->biBitCount, 24);
  EXPECT_EQ(d24->Output()->biHeight, h);
  EXPECT_EQ(native->Output()->biBitCount, c.outBits);
  EXPECT_EQ(native->Output()->biCompression, DWORD{BI_RGB});
  // Call i must yield picture i, as it is compared with slice i of ref. The h264 row turns
  // B-frames off, so coding order and display order agree.
  for (size_t i = 0; i < video.frames.size(); ++i) {
    const auto& f = video.frames[i];
    Bytes out(d24->Output()->biSizeImage);
    ASSERT_TRUE(d24->Decode(f.data.data(), f.data.size(), f.key, out.data())) << "frame " << i;
    const Bytes want = TopDownToDib(ref.data() + i * frameBytes, w, h, 3);
    const double psnr = Psnr(out, want);
    if (c.minPsnr == kExact) {
      EXPECT_EQ(out, want) << "frame " << i;
    } else {
      EXPECT_GE(psnr, c.minPsnr) << "frame " << i;
    }
    Bytes bits(native->Output()->biSizeImage);
    ASSERT_TRUE(native->Decode(f.data.data(), f.data.size(), f.key, bits.data()));
    // Only a 24-bit native output can be compared with out. For pal8 and rgb555 the native pass
    // checks the format and that Decode succeeds.
    if (c.outBits != 24) continue;
    EXPECT_EQ(bits, out);
  }
}

// A dropped (empty) frame repeats the last picture of a compressed stream; BI_RGB refuses it.
TEST(AviDecode, EmptyFrameRepeatsLastPicture) {
  TempDir dir;
  const auto avi = dir / "clip.avi";
  ASSERT_TRUE(
      RunShell("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5 -frames:v 2 -c:v mjpeg " + Quote(avi)));
  AviVideo video;
  ASSERT_TRUE(ReadAviVideo(ReadFile(avi), video));
  auto d = FrameDecoder::Open(Header(video.format), video.format.size());
  ASSERT_TRUE(d);
  Bytes first(d->Output()->biSizeImage), again(first.size());
  // No picture has been decoded yet, so there is nothing to repeat. This call has to come before
  // the first good frame.
  EXPECT_FALSE(d->Decode(nullptr, 0, false, again.data()));
  // The stream can be entered at its second frame because each MJPEG frame is coded on its own.
  ASSERT_TRUE(d->Decode(video.frames[1].data.data(), video.frames[1].data.size(), true, first.data()));
  ASSERT_TRUE(d->Decode(nullptr, 0, false, again.data()));
  EXPECT_EQ(again, first);
  // Garbage fails, and the last picture stands.
  const Bytes junk(100, 0x5A);
  // A run of 0x5A contains no JPEG marker. The check that follows reads the caller's buffer, so a
  // failed Decode must leave the earlier bytes in it untouched.
  EXPECT_FALSE(d->Decode(junk.data(), junk.size(), true, again.data()));
  EXPECT_EQ(again, first);
}

INSTANTIATE_TEST_SUITE_P(Peers, AviDecode, ::testing::ValuesIn(kAviCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bottom-up BMP files from ImageMagick: palettised depths, RLE8 and 5-6-5 bit fields.
struct BmpCase {
  const char* name;
  // Ends in the output format prefix, to which the quoted path is joined without a space so that
  // convert sees one argument.
  const char* options;
  // Compared with the header convert wrote, so a file of another kind stops the test before the
  // decoder is judged on it.
  DWORD compression;
  int bits;
};
const BmpCase kBmpCases[] = {
    {"bits1", "-colors 2 -compress None BMP3:", BI_RGB, 1},
    {"bits4", "-colors 16 -compress None BMP3:", BI_RGB, 4},
    {"bits8", "-colors 200 -compress None BMP3:", BI_RGB, 8},
    {"rle8", "-colors 200 -compress RLE BMP3:", BI_RLE8, 8},
    {"bits24", "-type TrueColor BMP3:", BI_RGB, 24},
    {"rgb565", "-define bmp:subtype=RGB565 BMP:", BI_BITFIELDS, 16},
};

class BmpDecode : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecode, MatchesImageMagick) {
  const BmpCase& c = GetParam();
  TempDir dir;
  const auto png = dir / "src.png", bmp = dir / "out.bmp";
  ASSERT_TRUE(RunShell("ffmpeg -v error -y -f lavfi -i testsrc=size=30x20 -frames:v 1 " + Quote(png)));
  ASSERT_TRUE(RunShell("convert " + Quote(png) + " " + c.options + Quote(bmp)));
  const Bytes file = ReadFile(bmp);
  const Bytes ref = RunCapture("convert " + Quote(bmp) + " -depth 8 bgr:-");
  ASSERT_GT(file.size(), 54u);
  uint32_t offBits;
  // The pixel offset is a 32-bit field at byte 10 of the file header, which is not a multiple of
  // four, hence the copy.
  std::memcpy(&offBits, &file[10], 4);
  ASSERT_LT(offBits, file.size());
  // The format block as a caller holds it, aligned.
  std::vector<uint32_t> format((offBits - 14 + 3) / 4);
  // The info header begins at file offset 14, so using it in place would be misaligned. With
  // pixels at offset 54 the block is 40 bytes, or ten words; other lengths round up.
  std::memcpy(format.data(), &file[14], offBits - 14);
  const auto* in = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
  ASSERT_EQ(in->biCompression, c.compression);
  ASSERT_EQ(in->biBitCount, c.bits);
  const int w = in->biWidth, h = in->biHeight;
  ASSERT_EQ(ref.size(), size_t(w) * h * 3);

  auto d = FrameDecoder::Open(in, offBits - 14, true);
  ASSERT_TRUE(d);
  Bytes out(d->Output()->biSizeImage);
  // Passes everything up to the end of the file, since the length of RLE8 data cannot be worked
  // out from the dimensions.
  ASSERT_TRUE(d->Decode(&file[offBits], file.size() - offBits, true, out.data()));
  EXPECT_EQ(out, TopDownToDib(ref.data(), w, h, 3));
}

INSTANTIATE_TEST_SUITE_P(Peers, BmpDecode, ::testing::ValuesIn(kBmpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::codec::test
