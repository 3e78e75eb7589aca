// Loading files that other programs wrote, saving files that other programs read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

using kv::test::Capture;
using kv::test::Picture;
using kv::test::Quote;
using kv::test::Shell;

struct LoadCase {
  const char* name;
  std::function<Picture()> picture;
  const char* file;
  const char* make;  // command; {in} is the source PPM, {out} the file
  int format;
  int bpp;
  int tolerance;  // largest channel difference allowed
};

std::string Fill(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair{std::string("{in}"), in}, std::pair{std::string("{out}"), out}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), Quote(value));
  return command;
}

class LoadPeerFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadPeerFile, InfoAndPixels) {
  const LoadCase& c = GetParam();
  kv::test::TempDir dir;
  Picture want = c.picture();
  kv::test::WritePpm(want, dir / "in.ppm");
  std::string file = dir / c.file;
  ASSERT_TRUE(Shell(Fill(c.make, dir / "in.ppm", file))) << c.make;

  IMGFILEINFO info{};
  ASSERT_EQ(ImgFileInfo(file.c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, c.format);
  EXPECT_EQ(info.Width, want.width);
  EXPECT_EQ(info.Height, want.height);
  EXPECT_EQ(info.BitsPerPixel, c.bpp);

  IMGBITMAP b{};
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 0, info.Format), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, c.bpp);
  EXPECT_EQ(b.Width, want.width);
  EXPECT_EQ(b.Height, want.height);
  Picture got = kv::test::PictureOf(b);
  int diff = kv::test::MaxDifference(got, want);
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, c.tolerance);
  // Loaded at another depth on request.
  ASSERT_EQ(ImgLoadBitmap(file.c_str(), &b, 24, info.Format), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 24);
  EXPECT_LE(kv::test::MaxDifference(kv::test::PictureOf(b), want), c.tolerance);
  ImgFreeBitmap(&b);
}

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
INSTANTIATE_TEST_SUITE_P(Peers, LoadPeerFile, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
