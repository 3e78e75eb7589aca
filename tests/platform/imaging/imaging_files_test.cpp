// Loading files that other programs wrote, saving files that other programs read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

using kv::test::Capture;
using kv::test::Picture;
using kv::test::Quote;
using kv::test::Shell;

// Checks the file loader and saver against other programs and against files built byte by byte. In
// the load tests a peer tool writes a file from a known Picture and the loader must give that
// picture back; in the save tests the saver writes and a peer tool prints the pixels. Tables of
// cases drive both, and a third table feeds damaged or oversized headers to the loader. The
// remaining tests cover single formats, literal file names, error codes and palette order. Tests
// that write files do so in a TempDir, which is removed when the test ends.
struct LoadCase {
  const char* name;
  std::function<Picture()> picture;
  const char* file;
  const char* make;  // command; {in} is the source PPM, {out} the file
  int format;
  int bpp;
  int tolerance;  // largest channel difference allowed
};

// Replaces each {in} and {out} with its shell-quoted path. The search restarts from the beginning
// after every replacement, so a value must not contain its own key or the loop would not end.
std::string Fill(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair{std::string("{in}"), in}, std::pair{std::string("{out}"), out}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), Quote(value));
  return command;
}

class LoadPeerFile : public ::testing::TestWithParam<LoadCase> {};

// Writes the picture as a PPM, lets the peer tool convert it, then compares what ImgFileInfo
// reports and what ImgLoadBitmap decodes with the original.
TEST_P(LoadPeerFile, InfoAndPixels) {
  const LoadCase& c = GetParam();
  kv::test::TempDir dir;
  Picture want = c.picture();
  kv::test::WritePpm(want, dir / "in.ppm");
  std::string file = dir / c.file;
  // A missing or failing peer tool fails the test here; nothing is skipped.
  ASSERT_TRUE(Shell(Fill(c.make, dir / "in.ppm", file))) << c.make;

  IMGFILEINFO info{};
  ASSERT_EQ(ImgFileInfo(file.c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, c.format);
  EXPECT_EQ(info.Width, want.width);
  EXPECT_EQ(info.Height, want.height);
  EXPECT_EQ(info.BitsPerPixel, c.bpp);

  IMGBITMAP b{};
  // Depth 0 keeps the depth found in the file, which is why the same c.bpp is expected of the info
  // and of the bitmap.
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, info.Format), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, c.bpp);
  EXPECT_EQ(b.Width, want.width);
  EXPECT_EQ(b.Height, want.height);
  Picture got = kv::test::PictureOf(b);
  int diff = kv::test::MaxDifference(got, want);
  // MaxDifference returns -1 for different sizes, which would pass the tolerance check on its own.
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, c.tolerance);
  // Loaded at another depth on request.
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 24, info.Format), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 24);
  EXPECT_LE(kv::test::MaxDifference(kv::test::PictureOf(b), want), c.tolerance);
  ImgFreeBitmap(&b);
}

// The pictures are picked by colour count: 2 colours fit 1 bit, 8 fit 4 bits and 91 need 8, so
// palette files can still be compared exactly. Only JPEG, which is lossy, is given a tolerance.
const LoadCase kLoadCases[] = {
    {"bmp24", kv::test::ManyColours, "a.bmp", "convert {in} BMP3:{out}", IMG_FORMAT_BMP, 24, 0},
    {"bmp8", kv::test::ManyColours, "a.bmp", "convert {in} -type Palette BMP3:{out}", IMG_FORMAT_BMP, 8, 0},
    {"bmp4", kv::test::EightColours, "a.bmp", "convert {in} -type Palette BMP3:{out}", IMG_FORMAT_BMP, 4, 0},
    {"bmp1", kv::test::TwoColours, "a.bmp", "convert {in} -type Palette BMP3:{out}", IMG_FORMAT_BMP, 1, 0},
    {"os2bmp", kv::test::EightColours, "a.bmp", "convert {in} -type Palette BMP2:{out}", IMG_FORMAT_BMP, 4, 0},
    {"gif", kv::test::ManyColours, "a.gif", "convert {in} GIF:{out}", IMG_FORMAT_GIF, 8, 0},
    {"gif8colours", kv::test::EightColours, "a.gif", "convert {in} GIF:{out}", IMG_FORMAT_GIF, 4, 0},
    {"tiff24", kv::test::ManyColours, "a.tif", "convert {in} -compress none TIFF:{out}", IMG_FORMAT_TIF, 24, 0},
    {"tifflzw", kv::test::ManyColours, "a.tif", "convert {in} -compress lzw TIFF:{out}", IMG_FORMAT_TIF, 24, 0},
    {"tiffpalette", kv::test::ManyColours, "a.tif", "convert {in} -type Palette TIFF:{out}", IMG_FORMAT_TIF, 8, 0},
    {"tiffbigendian", kv::test::EightColours, "a.tif", "convert {in} -endian MSB TIFF:{out}", IMG_FORMAT_TIF, 24, 0},
    {"pcx24", kv::test::ManyColours, "a.pcx", "convert {in} PCX:{out}", IMG_FORMAT_PCX, 24, 0},
    {"pcx8", kv::test::ManyColours, "a.pcx", "convert {in} -type Palette PCX:{out}", IMG_FORMAT_PCX, 8, 0},
    {"tga24", kv::test::ManyColours, "a.tga", "convert {in} TGA:{out}", IMG_FORMAT_TGA, 24, 0},
    {"tgarle", kv::test::ManyColours, "a.tga", "convert {in} -compress rle TGA:{out}", IMG_FORMAT_TGA, 24, 0},
    {"tga8", kv::test::ManyColours, "a.tga", "convert {in} -type Palette TGA:{out}", IMG_FORMAT_TGA, 8, 0},
    {"png", kv::test::ManyColours, "a.png", "convert {in} PNG24:{out}", IMG_FORMAT_PNG, 24, 0},
    {"jpeg", kv::test::ManyColours, "a.jpg", "convert {in} -quality 100 JPEG:{out}", IMG_FORMAT_JPEG, 24, 40},
    {"sun", kv::test::ManyColours, "a.ras", "convert {in} SUN:{out}", IMG_FORMAT_RAS, 24, 0},
    {"pict", kv::test::ManyColours, "a.pct", "convert {in} PICT:{out}", IMG_FORMAT_PCT, 24, 0},
    {"gem", kv::test::TwoColours, "a.img", "convert {in} pbm:- | pbmtogem > {out}", IMG_FORMAT_IMG, 1, 0},
};
// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Peers, LoadPeerFile, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct SaveCase {
  const char* name;
  std::function<Picture()> picture;
  int format;
  // The depth handed to ImgSaveBitmap. It may be 0, which names no depth, or more than the format
  // can store: gif24asked asks for 24 bits and must still give exact pixels.
  int bpp;
  const char* file;
  const char* read;  // command printing the file's pixels as 8-bit RGB; {out} is the file
  int tolerance;
  int storedBpp;  // the depth a BMP header must name; 0 for other formats
};

class SavePeerReads : public ::testing::TestWithParam<SaveCase> {};

// Saves a 24-bit bitmap at the case's depth, has a peer tool decode the file to raw RGB and
// compares that with the picture. Where ImgFileInfo knows the file, the loader has to agree as
// well.
TEST_P(SavePeerReads, Pixels) {
  const SaveCase& c = GetParam();
  kv::test::TempDir dir;
  Picture want = c.picture();
  IMGBITMAP b = kv::test::BitmapOf(want);
  std::string file = dir / c.file;
  ASSERT_EQ(ImgSaveBitmap(file.c_str(), &b, c.format, c.bpp, 0), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 24);  // the caller's bitmap is not converted
  bool ok = false;
  // The parentheses make the redirection cover a whole pipeline. Its status is that of the last
  // command, so a failure in an earlier stage shows up as wrong or missing pixels below.
  std::string out = Capture("(" + Fill(c.read, "", file) + ") 2>/dev/null", &ok);
  ASSERT_TRUE(ok) << c.read;
  // Raw RGB carries no size, so the wanted one is assumed. Output that is too short or too long
  // still fails, since MaxDifference compares the byte counts and returns -1.
  Picture got{want.width, want.height, {out.begin(), out.end()}};
  int diff = kv::test::MaxDifference(got, want);
  EXPECT_GE(diff, 0) << out.size() << " bytes";
  EXPECT_LE(diff, c.tolerance);
  if (c.storedBpp) {
    std::vector<uint8_t> bytes = kv::test::ReadBytes(file);
    ASSERT_GT(bytes.size(), 30u);
    // The bit count is the little-endian word at offset 28: 14 bytes of file header, then 14 into
    // the info header.
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), c.storedBpp);
  }
  // Our own loader reads it back too.
  IMGFILEINFO info{};
  // MacPaint files load as a whole 576 x 720 page, not at the picture's size, and EPS is measured
  // but not loaded, so neither can be compared here.
  if (ImgFileInfo(file.c_str(), &info) == IMG_SUCCESS && c.format != IMG_FORMAT_MAC && c.format != IMG_FORMAT_EPS) {
    EXPECT_EQ(info.Format, c.format);
    IMGBITMAP back{};
    ASSERT_EQ(ImgLoadBitmap(file.c_str(), &back, 0, info.Format), IMG_SUCCESS);
    EXPECT_LE(kv::test::MaxDifference(kv::test::PictureOf(back), want), c.tolerance);
    ImgFreeBitmap(&back);
  }
  ImgFreeBitmap(&b);
}

// Adjacent string literals join into one command. [0] takes the first image of the file, and rgb:-
// writes bare 8-bit pixels to standard output.
#define MAGICK(coder) "convert " coder ":{out}[0] -depth 8 rgb:-"
// bmp16 may be off by 7 because 16-bit pixels keep five bits of a channel, so a value of 7 comes
// back as 0. The macpaint command crops the picture's 21 x 9 corner out of the full page.
const SaveCase kSaveCases[] = {
    {"bmp24", kv::test::ManyColours, IMG_FORMAT_BMP, 24, "o.bmp", MAGICK("BMP"), 0, 24},
    {"bmp32", kv::test::ManyColours, IMG_FORMAT_BMP, 32, "o.bmp", MAGICK("BMP"), 0, 32},
    {"bmp16", kv::test::ManyColours, IMG_FORMAT_BMP, 16, "o.bmp", MAGICK("BMP"), 7, 16},
    {"bmp8", kv::test::ManyColours, IMG_FORMAT_BMP, 8, "o.bmp", MAGICK("BMP"), 0, 8},
    {"bmp4", kv::test::EightColours, IMG_FORMAT_BMP, 4, "o.bmp", MAGICK("BMP"), 0, 4},
    {"bmp1", kv::test::TwoColours, IMG_FORMAT_BMP, 1, "o.bmp", MAGICK("BMP"), 0, 1},
    {"gif", kv::test::ManyColours, IMG_FORMAT_GIF, 8, "o.gif", MAGICK("GIF"), 0, 0},
    {"gif24asked", kv::test::ManyColours, IMG_FORMAT_GIF, 24, "o.gif", MAGICK("GIF"), 0, 0},
    {"tiff24", kv::test::ManyColours, IMG_FORMAT_TIF, 24, "o.tif", MAGICK("TIFF"), 0, 0},
    {"tiff8", kv::test::ManyColours, IMG_FORMAT_TIF, 8, "o.tif", MAGICK("TIFF"), 0, 0},
    {"tiff1", kv::test::TwoColours, IMG_FORMAT_TIF, 1, "o.tif", MAGICK("TIFF"), 0, 0},
    {"pcx24", kv::test::ManyColours, IMG_FORMAT_PCX, 24, "o.pcx", MAGICK("PCX"), 0, 0},
    {"pcx8", kv::test::ManyColours, IMG_FORMAT_PCX, 8, "o.pcx", MAGICK("PCX"), 0, 0},
    {"pcx1", kv::test::TwoColours, IMG_FORMAT_PCX, 1, "o.pcx", MAGICK("PCX"), 0, 0},
    {"tga24", kv::test::ManyColours, IMG_FORMAT_TGA, 24, "o.tga", MAGICK("TGA"), 0, 0},
    {"tga8", kv::test::ManyColours, IMG_FORMAT_TGA, 8, "o.tga", MAGICK("TGA"), 0, 0},
    {"sun", kv::test::ManyColours, IMG_FORMAT_RAS, 24, "o.ras", MAGICK("SUN"), 0, 0},
    {"pict", kv::test::ManyColours, IMG_FORMAT_PCT, 24, "o.pct", MAGICK("PICT"), 0, 0},
    {"wmf", kv::test::ManyColours, IMG_FORMAT_WMF, 24, "o.wmf", MAGICK("WMF"), 0, 0},
    {"wmf8", kv::test::ManyColours, IMG_FORMAT_WMF, 8, "o.wmf", MAGICK("WMF"), 0, 0},
    {"macpaint", kv::test::TwoColours, IMG_FORMAT_MAC, 0, "o.mac",
     "macptopbm {out} | convert pbm:- -crop 21x9+0+0 -depth 8 rgb:-", 0, 0},
    {"gem", kv::test::TwoColours, IMG_FORMAT_IMG, 1, "o.img", "gemtopnm {out} | convert pnm:- -depth 8 rgb:-", 0, 0},
    {"gemffmpeg", kv::test::TwoColours, IMG_FORMAT_IMG, 0, "o.img",
     "ffmpeg -v error -f image2 -c:v gem -i {out} -f rawvideo -pix_fmt rgb24 -", 0, 0},
    {"msp", kv::test::TwoColours, IMG_FORMAT_MSP, 1, "o.msp",
     "ffmpeg -v error -f msp -i {out} -f rawvideo -pix_fmt rgb24 -", 0, 0},
    {"eps", kv::test::ManyColours, IMG_FORMAT_EPS, 24, "o.eps",
     "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dEPSCrop -sOutputFile=- {out} | convert ppm:- -depth 8 "
     "rgb:-",
     0, 0},
};
#undef MAGICK
// The prefix is the same as for the loading tests; the suite name keeps equal case names such as
// gif apart.
INSTANTIATE_TEST_SUITE_P(Peers, SavePeerReads, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Reads a MacPaint file made by pbmtomacp and compares the whole page with the one macptopbm
// decodes.
TEST(OwnFormats, MacPaintFromNetpbm) {
  kv::test::TempDir dir;
  Picture want = kv::test::TwoColours();
  kv::test::WritePpm(want, dir / "in.ppm");
  std::string file = dir / "n.mac";
  ASSERT_TRUE(Shell("convert " + Quote(dir / "in.ppm") + " pbm:- | pbmtomacp > " + Quote(file)));
  IMGFILEINFO info{};
  ASSERT_EQ(ImgFileInfo(file.c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, IMG_FORMAT_MAC);  // no signature: by its extension
  // The format has one fixed page size, so the 21 x 9 source does not show in the dimensions.
  EXPECT_EQ(info.Width, 576);
  EXPECT_EQ(info.Height, 720);
  EXPECT_EQ(info.BitsPerPixel, 1);
  IMGBITMAP b{};
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, IMG_FORMAT_MAC), IMG_SUCCESS);
  // netpbm's reader decodes the same page (pbmtomacp centres the picture on it).
  bool ok = false;
  std::string peer = Capture("macptopbm " + Quote(file) + " 2>/dev/null | convert pbm:- -depth 8 rgb:-", &ok);
  ASSERT_TRUE(ok);
  Picture page = kv::test::PictureOf(b);
  EXPECT_EQ(kv::test::MaxDifference(page, Picture{576, 720, {peer.begin(), peer.end()}}), 0);
  int black = 0;
  // Guards against both readers returning a blank page, which would compare equal. The stripes of
  // TwoColours give 63 black pixels and its diagonal 6 more, 69 in all, well above the bound. One
  // byte per pixel is enough because the page is black and white.
  for (size_t i = 0; i < page.rgb.size(); i += 3) black += page.rgb[i] == 0;
  EXPECT_GT(black, 50);
  // A truncated file fails.
  std::vector<uint8_t> bytes = kv::test::ReadBytes(file);
  // Ten bytes less leaves the end of the page without data, which must be an error and not a
  // partly filled bitmap.
  bytes.resize(bytes.size() - 10);
  kv::test::WriteBytes(file, bytes);
  EXPECT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, IMG_FORMAT_MAC), IMG_ERROR_SHORTFILE);
  ImgFreeBitmap(&b);
}

// Photo CD has a reader only; ImageMagick's writer makes a file at the format's base size.
TEST(MagickFormats, PhotoCdLoads) {
  kv::test::TempDir dir;
  Picture flat{96, 64, {}};
  for (int i = 0; i < 96 * 64; ++i) flat.rgb.insert(flat.rgb.end(), {200, 100, 50});
  kv::test::WritePpm(flat, dir / "in.ppm");
  std::string file = dir / "p.pcd";
  ASSERT_TRUE(Shell("convert " + Quote(dir / "in.ppm") + " PCD:" + Quote(file)));
  IMGFILEINFO info{};
  ASSERT_EQ(ImgFileInfo(file.c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, IMG_FORMAT_PCD);
  // The file holds the picture at the base size, so neither 96 nor 64 appears here.
  EXPECT_EQ(info.Width, 768);
  EXPECT_EQ(info.Height, 512);
  EXPECT_EQ(info.BitsPerPixel, 24);
  IMGBITMAP b{};
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, IMG_FORMAT_PCD), IMG_SUCCESS);
  // ImageMagick's Photo CD colours are its own; its reader is the reference.
  std::string peer = Capture("convert " + Quote("PCD:" + file) + " -depth 8 rgb:- 2>/dev/null");
  EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), Picture{768, 512, {peer.begin(), peer.end()}}), 0);
  // The bitmap itself is valid, so the error can only come from the format having no writer.
  EXPECT_EQ(ImgSaveBitmap((dir / "back.pcd").c_str(), &b, IMG_FORMAT_PCD, 0, 0), IMG_ERROR_FORMAT);
  ImgFreeBitmap(&b);
}

// Microsoft Paint files, built byte by byte; FFmpeg's reader must see the same pixels.
TEST(OwnFormats, MicrosoftPaintVersions) {
  // Builds the 32-byte header: twelve little-endian words, a checksum word and six zero bytes. The
  // key is split into two words with its first letter in the low byte, so it lands in the file in
  // reading order.
  auto header = [](const char* key, int w, int h) {
    std::vector<uint8_t> b(key, key + 4);
    uint16_t words[12] = {uint16_t(key[0] | key[1] << 8),
                          uint16_t(key[2] | key[3] << 8),
                          uint16_t(w),
                          uint16_t(h),
                          1,
                          1,
                          1,
                          1,
                          uint16_t(w),
                          uint16_t(h),
                          0,
                          0};
    b.clear();
    uint16_t check = 0;
    for (uint16_t v : words) {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
      // The checksum is the XOR of the twelve words, so XORing all thirteen gives zero.
      check ^= v;
    }
    b.insert(b.end(), {uint8_t(check), uint8_t(check >> 8), 0, 0, 0, 0, 0, 0});
    return b;
  };
  // 16 x 3: a black row, a row of four black, eight white, four black, then a white row.
  Picture want{16, 3, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t v = y == 0 || (y == 1 && (x < 4 || x >= 12)) ? 0 : 255;
      want.rgb.insert(want.rgb.end(), {v, v, v});
    }
  std::vector<uint8_t> v1 = header("DanM", 16, 3);
  // One bit per pixel with 1 for white, two bytes a row. The middle row is 0x0F 0xF0: four black,
  // eight white, four black.
  v1.insert(v1.end(), {0x00, 0x00, 0x0F, 0xF0, 0xFF, 0xFF});
  std::vector<uint8_t> v2 = header("LinS", 16, 3);
  // One 16-bit size per row comes before the data; all three rows below take 3 bytes.
  v2.insert(v2.end(), {3, 0, 3, 0, 3, 0});  // encoded row sizes
  // A zero byte starts a run: 0, 2, 0x00 means two bytes of 0x00. Any other byte counts the
  // literal bytes after it: 2, 0x0F, 0xF0. The rows decode to the same six bytes as in v1.
  v2.insert(v2.end(), {0, 2, 0x00, 2, 0x0F, 0xF0, 0, 2, 0xFF});

  kv::test::TempDir dir;
  for (auto [name, bytes] : {std::pair{"v1.msp", v1}, std::pair{"v2.msp", v2}}) {
    SCOPED_TRACE(name);
    std::string file = dir / name;
    kv::test::WriteBytes(file, bytes);
    bool ok = false;
    std::string peer = Capture("ffmpeg -v error -f msp -i " + Quote(file) + " -f rawvideo -pix_fmt rgb24 -", &ok);
    ASSERT_TRUE(ok);
    // Checks the handmade file through the peer first, so a mistake in its bytes fails here and is
    // not taken for a loader error.
    EXPECT_EQ(kv::test::MaxDifference(Picture{16, 3, {peer.begin(), peer.end()}}, want), 0);
    IMGFILEINFO info{};
    ASSERT_EQ(ImgFileInfo(file.c_str(), &info), IMG_SUCCESS);
    EXPECT_EQ(info.Format, IMG_FORMAT_MSP);
    IMGBITMAP b{};
    ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, IMG_FORMAT_MSP), IMG_SUCCESS);
    EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), want), 0);
    ImgFreeBitmap(&b);
  }
}

}  // namespace

namespace {

// This and the three helpers after it spell out a number's bytes in file order; the 16-bit forms
// drop the upper half of the value.
std::vector<uint8_t> Le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> Be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A literal passed here ends at its first zero byte, so zeros in a header are given as byte lists
// instead.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// A BMP file header and info header; the rest is up to the caller.
std::vector<uint8_t> BmpHeader(int32_t w, int32_t h, int bpp, uint32_t colours = 0, uint32_t compression = 0) {
  // The pixel offset is 14 + 40 bytes of headers plus 4 per colour; with 256 colours it is 1078.
  // The casts keep a negative width or height as its two's complement bits, which is how the file
  // stores it.
  return Cat({Text("BM"), Le32(0), Le32(0), Le32(54 + 4 * colours), Le32(40), Le32(uint32_t(w)), Le32(uint32_t(h)),
              Le16(1), Le16(uint32_t(bpp)), Le32(compression), Le32(0), Le32(0), Le32(0), Le32(colours), Le32(0)});
}

struct HostileCase {
  const char* name;
  const char* file;
  std::function<std::vector<uint8_t>()> bytes;
  // The exact code expected of ImgFileInfo. ImgLoadBitmap only has to return some negative value,
  // because it is also called with formats that do not match the file.
  int result;
};

class HostileHeader : public ::testing::TestWithParam<HostileCase> {};

// Sizes from the file are refused before any pixel memory is allocated (under the sanitizers an
// attempt to allocate them would abort the test).
TEST_P(HostileHeader, FailsBeforeDecoding) {
  const HostileCase& c = GetParam();
  kv::test::TempDir dir;
  std::string file = dir / c.file;
  kv::test::WriteBytes(file, c.bytes());
  IMGFILEINFO info{};
  EXPECT_EQ(ImgFileInfo(file.c_str(), &info), c.result);
  IMGBITMAP b{};
  // The file goes to nine decoders, its own among them, since the caller's format and the content
  // need not agree. A failed load must leave b without memory, which also lets it be reused on the
  // next pass.
  for (int format : {IMG_FORMAT_BMP, IMG_FORMAT_GIF, IMG_FORMAT_TIF, IMG_FORMAT_PCX, IMG_FORMAT_PNG, IMG_FORMAT_TGA,
                     IMG_FORMAT_IMG, IMG_FORMAT_MSP, IMG_FORMAT_WMF}) {
    int r = ImgLoadBitmap(file.c_str(), &b, 0, format);
    EXPECT_LT(r, 0) << format;
    EXPECT_FALSE(b.Allocated);
  }
}

// Saves a small valid metafile and patches its box, so that everything except the size stays well
// formed.
std::vector<uint8_t> HugeWmf() {
  // A metafile whose placeable box is 30000 x 30000 pixels at 72 units per inch.
  IMGBITMAP b = kv::test::BitmapOf(kv::test::EightColours());
  kv::test::TempDir dir;
  ImgSaveBitmap((dir / "m.wmf").c_str(), &b, IMG_FORMAT_WMF, 24, 0);
  ImgFreeBitmap(&b);
  std::vector<uint8_t> w = kv::test::ReadBytes(dir / "m.wmf");
  // 30000 is 0x7530, stored low byte first as 0x30, 0x75.
  w[10] = w[12] = uint8_t(30000 & 0xFF);  // right and bottom of the box
  w[11] = w[13] = uint8_t(30000 >> 8);
  uint16_t check = 0;
  // The header's checksum is the XOR of its first ten words and is stored at offset 20. It has to
  // be made anew after the patch, or the file could be turned down for its checksum and the size
  // check never reached.
  for (int i = 0; i < 20; i += 2) check ^= uint16_t(w[i] | (w[i + 1] << 8));
  w[20] = uint8_t(check);
  w[21] = uint8_t(check >> 8);
  return w;
}

// Most rows hold just enough bytes for the size to be read, with no pixel data behind them. A
// negative BMP height means top-down rows and is legal, so bmpTopDownHuge fails for its size,
// while a zero or negative width is bad data.
const HostileCase kHostileCases[] = {
    {"bmpHuge", "h.bmp", [] { return BmpHeader(100000, 100000, 24); }, IMG_ERROR_TOOLARGE},
    {"bmpTooManyPixels", "h.bmp", [] { return BmpHeader(16000, 16000, 8); }, IMG_ERROR_TOOLARGE},
    {"bmpTopDownHuge", "h.bmp", [] { return BmpHeader(100, -2000000000, 24); }, IMG_ERROR_TOOLARGE},
    {"bmpZeroWidth", "h.bmp", [] { return BmpHeader(0, 10, 24); }, IMG_ERROR_BADDATA},
    {"bmpNegativeWidth", "h.bmp", [] { return BmpHeader(-5, 10, 24); }, IMG_ERROR_BADDATA},
    {"bmpBadDepth", "h.bmp", [] { return BmpHeader(5, 10, 7); }, IMG_ERROR_BADDATA},
    {"pngHuge", "h.png",
     [] {
       // The chunk length 13 is 4 + 4 + 5 bytes. The chunk's CRC is simply written as zero, and
       // the size error is still the one expected.
       return Cat(
           {Text("\x89PNG\r\n\x1a\n"), Be32(13), Text("IHDR"), Be32(30000), Be32(30000), {8, 2, 0, 0, 0}, Be32(0)});
     },
     IMG_ERROR_TOOLARGE},
    {"gifHuge", "h.gif",
     [] {
       // The logical screen is a harmless 10 x 10; the image descriptor after 0x2C holds the huge
       // size, so that is the one that must be checked.
       return Cat(
           {Text("GIF89a"), Le16(10), Le16(10), {0, 0, 0}, {0x2C}, Le16(0), Le16(0), Le16(65535), Le16(65535), {0}});
     },
     IMG_ERROR_TOOLARGE},
    {"gifNoImage", "h.gif",
     [] {
       // The trailer 0x3B follows the screen descriptor directly, so the file ends properly but
       // contains no image.
       return Cat({Text("GIF89a"), Le16(10), Le16(10), {0, 0, 0}, {0x3B}});
     },
     IMG_ERROR_BADDATA},
    {"tiffHuge", "h.tif",
     [] {
       // One directory at offset 8 with two entries: tag 256, the width, is 1000000 and tag 257,
       // the height, is 10. A single side that is too long is enough to be refused.
       return Cat({Text("II"), Le16(42), Le32(8), Le16(2), Le16(256), Le16(4), Le32(1), Le32(1000000), Le16(257),
                   Le16(4), Le32(1), Le32(10), Le32(0)});
     },
     IMG_ERROR_TOOLARGE},
    {"tiffIfdPastEnd", "h.tif",
     [] {
       // The whole file is 8 bytes long, so the directory offset points far beyond its end.
       return Cat({Text("MM"), Be16(42), Be32(0x7FFFFFF0)});
     },
     IMG_ERROR_SHORTFILE},
    {"pcxHuge", "h.pcx",
     [] {
       // PCX stores inclusive corners, not a size: 0 to 60000 makes 60001 pixels a side.
       std::vector<uint8_t> h = Cat({{0x0A, 5, 1, 8}, Le16(0), Le16(0), Le16(60000), Le16(60000)});
       h.resize(128);
       // The number of colour planes, which the resize to the full 128-byte header has left at
       // zero.
       h[65] = 1;
       return h;
     },
     IMG_ERROR_TOOLARGE},
    {"tgaHuge", "h.tga",
     [] {
       return Cat({{0, 0, 2}, Le16(0), Le16(0), {0}, Le16(0), Le16(0), Le16(65535), Le16(65535), {24, 0}});
     },
     IMG_ERROR_TOOLARGE},
    {"gemHuge", "h.img",
     [] {
       // Eight big-endian words; the second gives the header's length in words, and the last two
       // are width and height.
       return Cat({Be16(1), Be16(8), Be16(1), Be16(2), Be16(85), Be16(85), Be16(65535), Be16(65535)});
     },
     IMG_ERROR_TOOLARGE},
    {"mspHuge", "h.msp",
     [] {
       std::vector<uint8_t> h = Cat({Text("LinS"), Le16(65535), Le16(65535)});
       // The checksum word stays zero and does not match the other words, yet the size error is
       // the result expected.
       h.resize(32);
       return h;
     },
     IMG_ERROR_TOOLARGE},
    {"wmfHuge", "h.wmf", HugeWmf, IMG_ERROR_TOOLARGE},
};
INSTANTIATE_TEST_SUITE_P(Files, HostileHeader, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file's name is never read as anything but a name: no scene templates, subimage ranges,
// pipes or file lists.
TEST(FileNames, AreLiteral) {
  // Saves one picture under names that an image library could expand, loads each back and makes
  // sure that neither another file was read nor an extra one written.
  kv::test::TempDir dir;
  Picture a = kv::test::EightColours(), other = kv::test::TwoColours();
  IMGBITMAP ba = kv::test::BitmapOf(a), bo = kv::test::BitmapOf(other);
  const char* names[] = {"a%d.bmp", "b[1].gif", "|c.bmp", "@d.bmp", "e%s%n.tif", "f.bmp[1x1+0+0]", "BMP:g.bmp"};
  // Runs parallel to names, so an entry added to one list needs its partner in the other.
  const int formats[] = {IMG_FORMAT_BMP, IMG_FORMAT_GIF, IMG_FORMAT_BMP, IMG_FORMAT_BMP,
                         IMG_FORMAT_TIF, IMG_FORMAT_BMP, IMG_FORMAT_BMP};
  // The names the expansion would reach hold another picture.
  for (const char* decoy : {"a0.bmp", "b.gif", "f.bmp", "g.bmp"}) {
    const char* ext = std::strrchr(decoy, '.');
    // The decoys hold TwoColours and the tested files EightColours, so reading a decoy by mistake
    // shows in the pixel comparison.
    ASSERT_EQ(
        ImgSaveBitmap((dir / decoy).c_str(), &bo, std::strcmp(ext, ".gif") ? IMG_FORMAT_BMP : IMG_FORMAT_GIF, 0, 0),
        IMG_SUCCESS);
  }
  // The working directory belongs to the whole process, so it is kept here and put back once the
  // loop is done.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);  // so that "|c.bmp" and "@d.bmp" start with those characters
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(ImgSaveBitmap(names[i], &ba, formats[i], 0, 0), IMG_SUCCESS);
    // Looks the name up by its full path, which proves that the file was created under exactly
    // these characters.
    EXPECT_TRUE(std::filesystem::exists(dir / names[i]));
    IMGFILEINFO info{};
    ASSERT_EQ(ImgFileInfo(names[i], &info), IMG_SUCCESS);
    EXPECT_EQ(info.Format, formats[i]);
    IMGBITMAP b{};
    ASSERT_EQ(ImgLoadBitmap(names[i], &b, 0, info.Format), IMG_SUCCESS);
    EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), a), 0);
    ImgFreeBitmap(&b);
  }
  // Has to come before the TempDir is destroyed, while the process is still inside the folder
  // about to be removed.
  ASSERT_EQ(chdir(cwd), 0);
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  // Seven names and four decoys make 11 files.
  EXPECT_EQ(files, std::size(names) + 4);  // nothing else was written
  ImgFreeBitmap(&ba);
  ImgFreeBitmap(&bo);
}

TEST(FileErrors, Codes) {
  kv::test::TempDir dir;
  IMGBITMAP good = kv::test::BitmapOf(kv::test::ManyColours());
  ASSERT_EQ(ImgSaveBitmap((dir / "ok.bmp").c_str(), &good, IMG_FORMAT_BMP, 24, 0), IMG_SUCCESS);
  std::vector<uint8_t> bmp = kv::test::ReadBytes(dir / "ok.bmp");
  // 100 bytes reach past the headers into the pixels, of which seven rows of 40 bytes would be
  // needed.
  kv::test::WriteBytes(dir / "cut.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100));
  kv::test::WriteBytes(dir / "note.txt", Text("hello, world\n"));
  // The signature and a single byte of the width, so the format is recognised but the header is
  // incomplete.
  kv::test::WriteBytes(dir / "cut.gif", Text("GIF89a\x0a"));
  kv::test::WriteBytes(dir / "p.eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\nshowpage\n"));
  std::filesystem::create_directory(dir / "sub.bmp");

  IMGFILEINFO info{};
  IMGBITMAP b{};
  EXPECT_EQ(ImgFileInfo((dir / "missing.bmp").c_str(), &info), IMG_ERROR_NOTFOUND);
  EXPECT_EQ(ImgLoadBitmap((dir / "missing.bmp").c_str(), &b, 0, IMG_FORMAT_BMP), IMG_ERROR_NOTFOUND);
  // ok.bmp is a file used here as a folder, which is a bad path; a missing file in an existing
  // folder is "not found" instead.
  EXPECT_EQ(ImgFileInfo((dir / "ok.bmp/x.bmp").c_str(), &info), IMG_ERROR_BADPATH);
  // sub.bmp is a directory: it exists but cannot be opened as a file. Saving over it further down
  // fails with the create error.
  EXPECT_EQ(ImgFileInfo((dir / "sub.bmp").c_str(), &info), IMG_ERROR_OPEN);
  EXPECT_EQ(ImgFileInfo((dir / "note.txt").c_str(), &info), IMG_ERROR_FORMAT);
  EXPECT_EQ(ImgFileInfo((dir / "cut.gif").c_str(), &info), IMG_ERROR_SHORTFILE);
  // Two codes are accepted, as the cut may be noticed from the file's length or while decoding.
  int cut = ImgLoadBitmap((dir / "cut.bmp").c_str(), &b, 0, IMG_FORMAT_BMP);
  EXPECT_TRUE(cut == IMG_ERROR_SHORTFILE || cut == IMG_ERROR_DECODE) << cut;
  EXPECT_FALSE(b.Allocated);
  // A file loaded as another format fails in that format's checks.
  EXPECT_LT(ImgLoadBitmap((dir / "ok.bmp").c_str(), &b, 0, IMG_FORMAT_GIF), 0);
  EXPECT_LT(ImgLoadBitmap((dir / "ok.bmp").c_str(), &b, 0, IMG_FORMAT_PCX), 0);
  // PostScript is recognised and measured but not rendered here.
  ASSERT_EQ(ImgFileInfo((dir / "p.eps").c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, IMG_FORMAT_EPS);
  // Taken from the BoundingBox comment, 0 0 40 30, as the file draws nothing.
  EXPECT_EQ(info.Width, 40);
  EXPECT_EQ(info.Height, 30);
  EXPECT_EQ(ImgLoadBitmap((dir / "p.eps").c_str(), &b, 0, IMG_FORMAT_EPS), IMG_ERROR_FORMAT);
  EXPECT_EQ(ImgLoadBitmap((dir / "ok.bmp").c_str(), &b, 0, 99), IMG_ERROR_FORMAT);

  EXPECT_EQ(ImgSaveBitmap((dir / "no/such/dir.bmp").c_str(), &good, IMG_FORMAT_BMP, 0, 0), IMG_ERROR_BADPATH);
  EXPECT_EQ(ImgSaveBitmap((dir / "sub.bmp").c_str(), &good, IMG_FORMAT_BMP, 0, 0), IMG_ERROR_CREATE);
  EXPECT_EQ(ImgSaveBitmap((dir / "x.pcd").c_str(), &good, IMG_FORMAT_PCD, 0, 0), IMG_ERROR_FORMAT);
  EXPECT_EQ(ImgSaveBitmap((dir / "x.bmp").c_str(), &good, IMG_FORMAT_BMP, 7, 0), IMG_ERROR_BITDEPTH);
  // The loads into b above have all failed, so it has no pixels to save.
  EXPECT_EQ(ImgSaveBitmap((dir / "x.bmp").c_str(), &b, IMG_FORMAT_BMP, 0, 0), IMG_ERROR_NOBITMAP);
  // A save that fails on its depth or its bitmap must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.bmp"));
  ImgFreeBitmap(&good);
}

// An 8-bit file's colour table comes back in the file's order, its indices as they were.
TEST(FilePalette, OrderAndIndicesKept) {
  kv::test::TempDir dir;
  std::vector<uint8_t> file = BmpHeader(5, 2, 8, 256);
  // Stored as blue, green, red, reserved. The three channels follow different rules, so a swapped
  // channel or a sorted table is noticed: entry 1 is blue 1, green 254, red 84.
  for (int i = 0; i < 256; ++i) file.insert(file.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55), 0});
  // Five indices and three padding bytes a row. Values from both ends of the table are used, so
  // renumbered indices would show.
  const uint8_t pixels[2][8] = {{0, 255, 7, 128, 3, 0, 0, 0}, {200, 1, 1, 254, 9, 0, 0, 0}};
  for (const auto& row : pixels) file.insert(file.end(), row, row + 8);
  kv::test::WriteBytes(dir / "p.bmp", file);

  IMGBITMAP b{};
  ASSERT_EQ(ImgLoadBitmap((dir / "p.bmp").c_str(), &b, 0, IMG_FORMAT_BMP), IMG_SUCCESS);
  ASSERT_EQ(b.BitsPerPixel, 8);
  ASSERT_EQ(b.Colors, 256);
  IMGPALENTRY pal[256];
  ASSERT_EQ(ImgGetBitmapPalette(&b, 0, 256, pal), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(pal[i].red, i ^ 0x55);
    EXPECT_EQ(pal[i].green, 255 - i);
    EXPECT_EQ(pal[i].blue, i);
  }
  ASSERT_EQ(ImgAccessBitmap(&b), IMG_SUCCESS);
  // File and bitmap both keep the bottom row first, so the rows compare without flipping.
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Addr[row * b.BytesPerLine + x], pixels[row][x]) << row << "," << x;
  // Ten entries from 250 would run past 256, so the count is cut to the 6 that exist.
  EXPECT_EQ(ImgGetBitmapPalette(&b, 250, 10, pal), 6u);
  ImgFreeBitmap(&b);
}

}  // namespace
