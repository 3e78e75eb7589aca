/*
 * Exercises CMDib, a device-independent bitmap held as a header with its colour table plus a
 * separate run of pixel bytes. Info builds caller-side headers in exact-sized buffers, which go in
 * through the constructor or Size, and the checks read the result back through BitmapInfo, Bitmap
 * and Pixel. The file tests round this off by saving and loading through a temporary directory,
 * with ImageMagick as an independent judge of the formats. Some inputs are also kept as fuzzing
 * seeds through WriteSeed. The reference count is shared by the whole class, so its test needs
 * every earlier CMDib to be gone.
 */
#include "handlers/filmstrip/cmdib/CMDib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/kernel/memory.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

using kv::test::Quote;

// A BITMAPINFO with `entries` colour-table entries of known values, in a buffer of exactly that
// size (so that reading past the table is caught by the sanitizers).
std::vector<uint8_t> Info(LONG w, LONG h, WORD bpp, DWORD used, DWORD entries, DWORD compression = BI_RGB) {
  // `used` goes into biClrUsed while `entries` sets how much table really follows, so a test can
  // make the two disagree. With 16 entries the buffer is 40 + 64 = 104 bytes.
  std::vector<uint8_t> b(40 + 4 * entries);
  BITMAPINFOHEADER bih{40, w, h, 1, bpp, compression, 0, 0, 0, used, 0};
  std::memcpy(b.data(), &bih, 40);
  for (DWORD i = 0; i < entries; ++i) {
    // Entry i is blue i + 1, green 2i, red 255 - i: entry 1 is (2, 2, 254). The fourth byte stays
    // zero from the vector's initialisation.
    b[40 + 4 * i] = uint8_t(i + 1);
    b[41 + 4 * i] = uint8_t(2 * i);
    b[42 + 4 * i] = uint8_t(255 - i);
  }
  return b;
}
// The result points into the vector, which must outlive it and must not be resized meanwhile.
const BITMAPINFO* AsInfo(const std::vector<uint8_t>& b) { return reinterpret_cast<const BITMAPINFO*>(b.data()); }

// A seed is a four-byte prefix, then the header with its table, then the pixel bytes. The prefix
// holds the header part's size in two bytes, low byte first, so 104 becomes 68 00 in hex, followed
// by two zeros. The size tells where the pixel bytes begin.
void WriteSeed(const char* name, const std::vector<uint8_t>& info, const std::vector<uint8_t>& bits) {
  std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "cmdib";
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> seed = {uint8_t(info.size()), uint8_t(info.size() >> 8), 0, 0};
  seed.insert(seed.end(), info.begin(), info.end());
  seed.insert(seed.end(), bits.begin(), bits.end());
  kv::test::WriteBytes((dir / name).string(), seed);
}

TEST(CMDibInit, HeaderRules) {
  struct Case {
    LONG w, h;
    WORD bpp;
    DWORD compression, used;
    DWORD sizeImage, clrUsed, infoSize;
    LONG scanLine;
    DWORD storedCompression;
  };
  // Rows are padded to four bytes: 641 pixels at 24 bits take 1923 bytes, stored as 1924, and 33
  // pixels at 1 bit take 5, stored as 8. Each colour adds four bytes to the 40-byte header, so 7
  // colours give 68. Uncompressed 8-bit images count 256 colours even when the caller asks for 16.
  const Case cases[] = {
      {640, 480, 24, BI_RGB, 0, 921600, 0, 40, 1920, BI_RGB},
      {641, 480, 24, BI_RGB, 0, 1924 * 480, 0, 40, 1924, BI_RGB},
      {640, 480, 24, BI_RGB, 7, 921600, 7, 68, 1920, BI_RGB},
      {100, 10, 8, BI_RGB, 0, 1000, 256, 1064, 100, BI_RGB},
      {100, 10, 8, BI_RGB, 16, 1000, 256, 1064, 100, BI_RGB},
      {33, 2, 1, BI_RGB, 0, 16, 2, 48, 8, BI_RGB},
      {10, 10, 24, BI_RLE8, 0, 320, 0, 40, 32, BI_RGB},  // compression forced off above 8 bits
      {10, 10, 4, BI_RLE4, 5, 80, 5, 60, 8, BI_RLE4},    // RLE4 keeps its own colour count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
    CMDib d;
    ASSERT_TRUE(d.Init(c.w, c.h, c.bpp, c.compression, 0, 0, c.used, 0));
    EXPECT_EQ(d.SizeImage(), c.sizeImage);
    EXPECT_EQ(d.BitmapInfo()->bmiHeader.biClrUsed, c.clrUsed);
    EXPECT_EQ(d.SizeBitmapInfo(), c.infoSize);
    EXPECT_EQ(d.ScanLineWidth(), c.scanLine);
    EXPECT_EQ(d.BitmapInfo()->bmiHeader.biCompression, c.storedCompression);
    EXPECT_FALSE(d.Valid());  // no bits yet
    // The header sits at the start of its own global block, which must be exactly as large as the
    // header and table together.
    EXPECT_EQ(GlobalSize(GlobalHandle(d.BitmapInfo())), c.infoSize);
  }
  CMDib d;
  EXPECT_FALSE(d.Init(0, 10, 24, 0, 0, 0, 0, 0));
  EXPECT_FALSE(d.Init(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, 0, 0, 0));  // an image size past 32 bits
  // Four bytes for each of 0x40000000 entries make 2^32, so a size kept in 32 bits would wrap
  // round to a mere 40 bytes.
  EXPECT_FALSE(d.Init(10, 10, 24, 0, 0, 0, 0x40000000, 0));         // a colour table past 2 GB
}

TEST(CMDibSet, SizeMustMatch) {
  CMDib d;
  // Unlike Init, Size also provides the pixel memory, so the DIB is valid at once. Three pixels
  // take 9 bytes, padded to 12, and two rows make 24.
  ASSERT_TRUE(d.Size(3, 2, 24));
  ASSERT_TRUE(d.Valid());
  std::vector<uint8_t> bits(d.SizeImage());
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7);
  EXPECT_EQ(d.Set(bits.data(), d.SizeImage()), AVIERR_OK);
  EXPECT_EQ(std::memcmp(d.Bitmap(), bits.data(), bits.size()), 0);
  // The buffer is one byte longer than the image, so even the oversized call names only memory
  // that exists. 0xEE does not occur in the first pattern, whose highest value is 23 * 7 = 161, so
  // a partial copy would show.
  std::vector<uint8_t> other(bits.size() + 1, 0xEE);
  EXPECT_EQ(d.Set(other.data(), d.SizeImage() + 1), AVIERR_UNSUPPORTED);
  EXPECT_EQ(d.Set(other.data(), d.SizeImage() - 1), AVIERR_UNSUPPORTED);
  ASSERT_TRUE(d.Valid());
  EXPECT_EQ(std::memcmp(d.Bitmap(), bits.data(), bits.size()), 0);  // unchanged
  // The first argument of Pixel is a byte offset within the row, not a pixel number; the second
  // counts rows from the start of the bitmap.
  EXPECT_EQ(d.Pixel(3, 1), d.Bitmap() + 12 + 3);
}

TEST(CMDibFormat, ColourTableCopiedOnlyWhereTheCallerHasIt) {
  // 8 bits with a 16-entry table: the DIB counts 256 entries, the caller holds 16.
  std::vector<uint8_t> info = Info(4, 2, 8, 16, 16);
  std::vector<uint8_t> bits = {0, 1, 2, 15, 3, 4, 5, 6};
  CMDib d(AsInfo(info), bits.data());
  ASSERT_TRUE(d.Valid());
  EXPECT_EQ(d.BitmapInfo()->bmiHeader.biClrUsed, 256u);
  EXPECT_EQ(d.BitmapInfo()->bmiColors[15].rgbRed, 255 - 15);
  // Entries past the caller's 16 must read as zero rather than as whatever follows the caller's
  // buffer.
  EXPECT_EQ(d.BitmapInfo()->bmiColors[16].rgbRed, 0);
  ASSERT_TRUE(d.NewColourResolution(24));
  EXPECT_EQ(d.BitCount(), 24);
  EXPECT_EQ(d.SizeImage(), 24u);
  // Index 0 is blue 1, green 0, red 255, and index 1 starts with blue 2. Bytes are stored blue
  // first, so p[3] is the blue of the second pixel.
  const BYTE* p = d.Pixel(0, 0);  // index 0, then 1
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 2);
  WriteSeed("table16", info, bits);

  // Size with a given byte count copies only the entries inside it.
  std::vector<uint8_t> three = Info(4, 2, 8, 0, 3);
  CMDib s;
  // biClrUsed is 0, which at 8 bits stands for a full 256 colours, yet the 52 bytes given hold
  // only (52 - 40) / 4 = 3 of them.
  ASSERT_TRUE(s.Size(AsInfo(three), static_cast<DWORD>(three.size())));
  EXPECT_EQ(s.BitmapInfo()->bmiColors[2].rgbBlue, 3);
  EXPECT_EQ(s.BitmapInfo()->bmiColors[3].rgbBlue, 0);
  EXPECT_FALSE(s.Size(AsInfo(three), 20));  // shorter than a header
  EXPECT_FALSE(s.Valid());
  WriteSeed("table3", three, bits);

  // Down to 8 bits: the header follows with the new palette.
  CMDib t;
  ASSERT_TRUE(t.Size(2, 1, 24));
  BYTE* q = t.Bitmap();
  q[0] = 10, q[1] = 20, q[2] = 30, q[3] = 40, q[4] = 50, q[5] = 60;
  ASSERT_TRUE(t.NewColourResolution(8));
  EXPECT_EQ(t.BitCount(), 8);
  EXPECT_EQ(t.SizeImage(), 4u);
  EXPECT_EQ(t.SizeBitmapInfo(), 1064u);
  // The colour is looked up through the second pixel's index, so the test does not depend on the
  // order in which the conversion fills the palette.
  const RGBQUAD& c = t.BitmapInfo()->bmiColors[t.Bitmap()[1]];
  EXPECT_EQ(c.rgbBlue, 40);
  EXPECT_EQ(c.rgbGreen, 50);
  EXPECT_EQ(c.rgbRed, 60);
  WriteSeed("rgb24", Info(2, 1, 24, 0, 0), {10, 20, 30, 40, 50, 60, 0, 0});
}

TEST(CMDibLibrary, CountedObjectsKeepItLoaded) {
  // A CMDib leaked by an earlier test in the same process would make this fail.
  ASSERT_EQ(CMDib::RefCount(), 0);
  {
    CMDib empty;  // not counted
    EXPECT_EQ(CMDib::RefCount(), 0);
    std::vector<uint8_t> info = Info(2, 2, 24, 0, 0);
    std::vector<uint8_t> bits(16);
    CMDib a(AsInfo(info), bits.data());
    CMDib b;
    // An object starts to count when it gets its contents, and creating it again must not raise
    // the count, or its single destruction would leave the library loaded.
    ASSERT_TRUE(b.Create(4, 4, 8, 0, 0, 0, 0, 0));
    ASSERT_TRUE(b.Create(4, 4, 8, 0, 0, 0, 0, 0));  // counted once
    EXPECT_EQ(CMDib::RefCount(), 2);
    EXPECT_NE(CMDib::Library(), nullptr);
  }
  EXPECT_EQ(CMDib::RefCount(), 0);
  EXPECT_EQ(CMDib::Library(), nullptr);
}

TEST(CMDibFiles, SaveByExtension) {
  // The match ignores case but needs the whole extension with its dot, so ".tiff" is not taken for
  // ".tif".
  EXPECT_EQ(findFileType(".TIF"), IMG_FORMAT_TIF);
  EXPECT_EQ(findFileType(".Bmp"), IMG_FORMAT_BMP);
  EXPECT_EQ(findFileType(".tiff"), 0);
  EXPECT_EQ(findFileType(".averyverylongextension"), 0);
  EXPECT_EQ(findFileType(""), 0);

  kv::test::TempDir dir;
  CMDib d;
  ASSERT_TRUE(d.Size(5, 3, 24));
  std::memset(d.Bitmap(), 0x80, d.SizeImage());
  struct Case {
    const char* name;
    LONG result;
    const char* magick;  // what ImageMagick calls the file written, or nullptr
  };
  const Case cases[] = {
      {"OUT.TIF", AVIERR_OK, "TIFF"},
      {"out.bmp", AVIERR_OK, "BMP3"},
      {"out.gif", AVIERR_OK, "GIF"},
      {"out.pcx", AVIERR_OK, "PCX"},
      {"out.tga", AVIERR_OK, "TGA"},
      {"noextension", AVIERR_UNSUPPORTED, nullptr},
      {"out.PCD", AVIERR_UNSUPPORTED, nullptr},
      {"out.jpg", AVIERR_UNSUPPORTED, nullptr},
      {"out.tiff", AVIERR_UNSUPPORTED, nullptr},
      {"dir.d/out", AVIERR_UNSUPPORTED, nullptr},
      {"missing/out.bmp", AVIERR_FILEOPEN, nullptr},
  };
  // The directory must exist so that "dir.d/out" fails for lack of an extension: the dot in the
  // directory name must not count as one.
  std::filesystem::create_directory(dir / "dir.d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / c.name;
    EXPECT_EQ(d.Save(path.c_str()), c.result);
    if (c.magick) {
      EXPECT_EQ(kv::test::Capture("identify -format %m " + Quote(path) + " 2>/dev/null"), c.magick);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
  CMDib empty;
  EXPECT_EQ(empty.Save((dir / "e.bmp").c_str()), AVIERR_UNSUPPORTED);
}

TEST(CMDibFiles, LoadKeepsPaletteInTableOrder) {
  kv::test::TempDir dir;
  // An 8-bit file of 3 x 2 pixels whose table is blue i, green 255 - i, red i xor 0x55.
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 4, 0, 0};
  std::vector<uint8_t> info = Info(3, 2, 8, 256, 0);
  file.insert(file.end(), info.begin(), info.end());
  for (int i = 0; i < 256; ++i) file.insert(file.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55), 0});
  // Each row is three indices and one padding byte, with the bottom row first.
  file.insert(file.end(), {9, 200, 0, 0, 255, 1, 2, 0});
  kv::test::WriteBytes(dir / "p.bmp", file);
  CMDib d;
  ASSERT_EQ(d.Load((dir / "p.bmp").c_str()), AVIERR_OK);
  ASSERT_TRUE(d.Valid());
  EXPECT_EQ(d.BitCount(), 8);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& q = d.BitmapInfo()->bmiColors[i];
    ASSERT_EQ(q.rgbBlue, i);
    ASSERT_EQ(q.rgbGreen, 255 - i);
    ASSERT_EQ(q.rgbRed, i ^ 0x55);
  }
  EXPECT_EQ(d.Bitmap()[1], 200);
  ASSERT_TRUE(d.NewColourResolution(24));
  const BYTE* p = d.Pixel(3, 0);  // the second pixel of the bottom row: index 200
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 55);
  EXPECT_EQ(p[2], 200 ^ 0x55);

  // A 4-bit file made by ImageMagick stays 4 bits.
  kv::test::WritePpm(kv::test::EightColours(), dir / "e.ppm");
  ASSERT_TRUE(kv::test::Shell("convert " + Quote(dir / "e.ppm") + " -type Palette BMP3:" + Quote(dir / "e.bmp")));
  ASSERT_EQ(d.Load((dir / "e.bmp").c_str()), AVIERR_OK);
  EXPECT_EQ(d.BitCount(), 4);
  EXPECT_EQ(d.BitmapInfo()->bmiHeader.biClrUsed, 16u);
}

TEST(CMDibFiles, LoadResults) {
  kv::test::TempDir dir;
  std::vector<uint8_t> huge = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  // A row takes 90000 bytes, so the image would need 2.7 GB, and Load must refuse it as a memory
  // failure.
  std::vector<uint8_t> info = Info(30000, 30000, 24, 0, 0);
  huge.insert(huge.end(), info.begin(), info.end());
  kv::test::WriteBytes(dir / "huge.bmp", huge);
  std::vector<uint8_t> cut = huge;
  // The 20 x 20 header, written after the 14-byte file header, promises 60 * 20 = 1200 bytes of
  // pixels, but only 100 follow.
  BITMAPINFOHEADER small{40, 20, 20, 1, 24, 0, 0, 0, 0, 0, 0};
  std::memcpy(cut.data() + 14, &small, 40);
  cut.resize(cut.size() + 100);
  kv::test::WriteBytes(dir / "cut.bmp", cut);
  kv::test::WriteBytes(dir / "note.txt", {'h', 'i', '\n'});
  kv::test::WritePpm(kv::test::ManyColours(), dir / "m.ppm");
  ASSERT_TRUE(kv::test::Shell("convert " + Quote(dir / "m.ppm") + " JPEG:" + Quote(dir / "m.jpg")));

  CMDib d;
  EXPECT_EQ(d.Load((dir / "missing.bmp").c_str()), AVIERR_FILEOPEN);
  EXPECT_EQ(d.Load((dir / "huge.bmp").c_str()), AVIERR_MEMORY);
  EXPECT_EQ(d.Load((dir / "cut.bmp").c_str()), AVIERR_FILEREAD);
  // A GEM raster whose header is whole but whose rows are cut short: the new header stays,
  // without bits.
  kv::test::WritePpm(kv::test::TwoColours(), dir / "two.ppm");
  ASSERT_TRUE(kv::test::Shell("convert " + Quote(dir / "two.ppm") + " pbm:- | pbmtogem > " + Quote(dir / "g.img")));
  std::vector<uint8_t> gem = kv::test::ReadBytes(dir / "g.img");
  gem.resize(20);
  kv::test::WriteBytes(dir / "g.img", gem);
  EXPECT_EQ(d.Load((dir / "g.img").c_str()), AVIERR_FILEREAD);
  EXPECT_FALSE(d.Valid());
  // Width and depth now come from the GEM file, so callers must test Valid, not BitmapInfo, before
  // touching pixels.
  ASSERT_NE(d.BitmapInfo(), nullptr);
  EXPECT_EQ(d.Width(), 21);
  EXPECT_EQ(d.BitCount(), 1);
  EXPECT_EQ(d.Load((dir / "note.txt").c_str()), AVIERR_UNSUPPORTED);
  EXPECT_EQ(d.Load((dir / "m.jpg").c_str()), AVIERR_UNSUPPORTED);  // not among the loaders
}

}  // namespace
