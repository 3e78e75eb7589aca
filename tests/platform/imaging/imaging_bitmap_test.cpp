// Bitmap records, DIB conversion and colour-resolution changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tests/platform/imaging/image_fixture.h"

namespace {

using kv::test::Picture;

// Runs the imaging calls on bitmaps in memory, from the bare record through DIB conversion to
// changes of depth. A record is initialised, allocated and then accessed before its Addr may be
// read; release ends the access and free gives up the pixels. Rows lie bottom first and are padded
// to four bytes, which the expected offsets and line sizes rely on. Pixel comparisons go through
// PictureOf, which converts a copy to 24 bits and so leaves the tested bitmap at its own depth.
TEST(BitmapRecord, Lifecycle) {
  IMGBITMAP b{};
  EXPECT_EQ(ImgInitBitmap(&b, 0, 10, 24), IMG_ERROR_INVALIDARG);
  EXPECT_EQ(ImgInitBitmap(&b, 10, 10, 7), IMG_ERROR_INVALIDARG);
  EXPECT_EQ(ImgInitBitmap(&b, IMG_MAX_DIMENSION + 1, 1, 24), IMG_ERROR_TOOLARGE);
  // 8192 x 8192 is 67,108,864 pixels. At one bit that is only 8 MB, so the limit being met here
  // counts pixels, not bytes.
  EXPECT_EQ(ImgInitBitmap(&b, 8192, 8192, 1), IMG_ERROR_TOOLARGE);  // past the pixel count
  ASSERT_EQ(ImgInitBitmap(&b, 641, 3, 24), IMG_SUCCESS);
  // 641 pixels of 3 bytes make 1923, rounded up to a multiple of 4.
  EXPECT_EQ(b.BytesPerLine, 1924);
  EXPECT_FALSE(b.Allocated);
  EXPECT_EQ(ImgAccessBitmap(&b), IMG_ERROR_NOBITMAP);
  ASSERT_EQ(ImgAllocateBitmap(&b), IMG_SUCCESS);
  ASSERT_EQ(ImgAccessBitmap(&b), IMG_SUCCESS);
  ASSERT_NE(b.Addr, nullptr);
  // New memory must read as zero, the padding byte at the end of each row included.
  for (int i = 0; i < 1924 * 3; ++i) ASSERT_EQ(b.Addr[i], 0);
  b.Addr[5] = 77;

  IMGBITMAP copy{};
  ASSERT_EQ(ImgCopyBitmap(&copy, &b), IMG_SUCCESS);
  // The copy gets its own pixels but not the source's access, so it has to be accessed before its
  // Addr can be read.
  EXPECT_EQ(copy.Addr, nullptr);
  ASSERT_EQ(ImgAccessBitmap(&copy), IMG_SUCCESS);
  EXPECT_NE(copy.Addr, b.Addr);
  EXPECT_EQ(copy.Addr[5], 77);

  // Taken while b is accessed, so it keeps the old address and Allocated flag after b is freed.
  // The calls below must find out that the memory is gone without relying on those fields.
  IMGBITMAP stale = b;  // a record copied by value does not own the memory
  EXPECT_EQ(ImgReleaseBitmap(&b), IMG_SUCCESS);
  EXPECT_EQ(b.Addr, nullptr);
  EXPECT_EQ(ImgFreeBitmap(&b), IMG_SUCCESS);
  EXPECT_FALSE(b.Allocated);
  EXPECT_EQ(b.Width, 641);  // the description stays
  // Every call on the stale record fails without harm.
  EXPECT_EQ(ImgAccessBitmap(&stale), IMG_ERROR_NOBITMAP);
  EXPECT_EQ(ImgColorResBitmap(&stale, 8, 0), IMG_ERROR_NOBITMAP);
  EXPECT_EQ(ImgConvertToDIB(&stale), nullptr);
  IMGPALENTRY e;
  // This call returns the number of entries copied, so its failure is 0 and not an error code.
  EXPECT_EQ(ImgGetBitmapPalette(&stale, 0, 1, &e), 0u);
  EXPECT_EQ(ImgAccessBitmap(nullptr), IMG_ERROR_INVALIDARG);
  ImgFreeBitmap(&copy);
}

// A packed DIB: header, colour table, bits.
struct Dib {
  std::vector<uint8_t> bytes;
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
  // tableBytes covers whatever stands between header and pixels: 12 is right both for three 4-byte
  // colours and for three bit-field masks.
  const uint8_t* bits(size_t tableBytes, size_t headerBytes = 40) const {
    return bytes.data() + headerBytes + tableBytes;
  }
};

// Joins header, table and pixels as given. The caller pads the rows to four bytes and passes the
// colour count in used, because it is not taken from the table's size.
Dib MakeDib(LONG w, LONG h, WORD bpp, DWORD compression, const std::vector<RGBQUAD>& table,
            const std::vector<uint8_t>& bits, DWORD used = 0) {
  BITMAPINFOHEADER bih{};
  bih.biSize = 40;
  bih.biWidth = w;
  bih.biHeight = h;
  bih.biPlanes = 1;
  bih.biBitCount = bpp;
  bih.biCompression = compression;
  bih.biClrUsed = used;
  Dib d;
  d.bytes.resize(40);
  std::memcpy(d.bytes.data(), &bih, 40);
  for (const RGBQUAD& q : table) d.bytes.insert(d.bytes.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
  d.bytes.insert(d.bytes.end(), bits.begin(), bits.end());
  return d;
}

TEST(DibConversion, PaletteRoundTrip) {
  // 3 x 2 at 8 bits with a 3-entry table: rows of 4 bytes, bottom row first.
  std::vector<RGBQUAD> table = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  std::vector<uint8_t> bits = {0, 1, 2, 0, 2, 2, 1, 0};
  Dib d = MakeDib(3, 2, 8, BI_RGB, table, bits, 3);
  IMGBITMAP b{};
  ASSERT_EQ(ImgConvertFromDIB(&b, d.info(), d.bits(12)), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 8);
  EXPECT_EQ(b.Colors, 3);
  IMGPALENTRY pal[3];
  ASSERT_EQ(ImgGetBitmapPalette(&b, 0, 3, pal), 3u);
  // Entry 1 is stored as blue 40, green 50, red 60, so this catches swapped channels.
  EXPECT_EQ(pal[1].red, 60);
  EXPECT_EQ(pal[1].blue, 40);

  HGLOBAL h = ImgConvertToDIB(&b);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  // The table has the 3 entries in use, not 256: 40 bytes of header, 3 x 4 of colours and 2 rows
  // of 4.
  ASSERT_EQ(GlobalSize(h), 40u + 12 + 8);
  const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(p);
  EXPECT_EQ(bih->biSize, 40u);
  EXPECT_EQ(bih->biWidth, 3);
  EXPECT_EQ(bih->biHeight, 2);
  EXPECT_EQ(bih->biBitCount, 8);
  EXPECT_EQ(bih->biClrUsed, 3u);
  EXPECT_EQ(bih->biSizeImage, 8u);
  EXPECT_EQ(std::memcmp(p + 40, d.bytes.data() + 40, 12), 0);
  EXPECT_EQ(std::memcmp(p + 52, bits.data(), 8), 0);
  GlobalUnlock(h);
  GlobalFree(h);
  ImgFreeBitmap(&b);
}

TEST(DibConversion, HeaderForms) {
  // A top-down 24-bit DIB: the first row in memory is the top one.
  std::vector<uint8_t> topDown = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  Dib d = MakeDib(2, -2, 24, BI_RGB, {}, topDown);
  IMGBITMAP b{};
  ASSERT_EQ(ImgConvertFromDIB(&b, d.info(), d.bits(0)), IMG_SUCCESS);
  ASSERT_EQ(ImgAccessBitmap(&b), IMG_SUCCESS);
  EXPECT_EQ(b.Height, 2);
  EXPECT_EQ(b.Addr[0], 7);  // the bottom row comes first in the bitmap
  // Two 24-bit pixels take 6 bytes, padded to 8, so offset 8 starts the upper row.
  EXPECT_EQ(b.Addr[8], 1);

  // A 4-bit DIB with a core header and a 3-byte colour table.
  std::vector<uint8_t> core(12);
  BITMAPCOREHEADER bch{12, 3, 1, 1, 4};
  std::memcpy(core.data(), &bch, 12);
  for (int i = 0; i < 16; ++i) core.insert(core.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  // Two indices to a byte, high half first: 1 and 15, then 2 and an unused half, then padding to
  // four bytes.
  core.insert(core.end(), {0x1F, 0x20, 0, 0});
  ASSERT_EQ(ImgConvertFromDIB(&b, reinterpret_cast<const BITMAPINFO*>(core.data()), core.data() + 12 + 48),
            IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 4);
  Picture p = kv::test::PictureOf(b);
  ASSERT_EQ(p.width, 3);
  EXPECT_EQ(p.At(1, 0)[0], 3 * 15);  // index 15: red 45
  EXPECT_EQ(p.At(2, 0)[2], 2);       // index 2: blue 2

  // 16 bits with 5-6-5 bit fields become 5-5-5 pixels.
  std::vector<uint8_t> masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  Dib f = MakeDib(2, 1, 16, BI_BITFIELDS, {}, {});
  f.bytes.insert(f.bytes.end(), masks.begin(), masks.end());
  f.bytes.insert(f.bytes.end(), {0x00, 0xF8, 0xE0, 0x07});  // pure red, pure green
  ASSERT_EQ(ImgConvertFromDIB(&b, f.info(), f.bits(12)), IMG_SUCCESS);
  p = kv::test::PictureOf(b);
  // A full 5-bit or 6-bit field has to come out as 255, not as 248 or 252.
  EXPECT_EQ(p.At(0, 0)[0], 255);
  EXPECT_EQ(p.At(0, 0)[1], 0);
  EXPECT_EQ(p.At(1, 0)[1], 255);
  EXPECT_EQ(p.At(1, 0)[2], 0);

  // No pixels follow this header or the next one, so both must be refused from the header alone.
  Dib rle = MakeDib(2, 1, 8, BI_RLE8, {}, {});
  EXPECT_EQ(ImgConvertFromDIB(&b, rle.info(), rle.bits(0)), IMG_ERROR_FORMAT);
  Dib huge = MakeDib(100000, 1, 24, BI_RGB, {}, {});
  EXPECT_EQ(ImgConvertFromDIB(&b, huge.info(), huge.bits(0)), IMG_ERROR_TOOLARGE);
  ImgFreeBitmap(&b);
}

TEST(ColorRes, UpAndDownExactWhereColoursFit) {
  Picture many = kv::test::ManyColours();
  IMGBITMAP b = kv::test::BitmapOf(many);
  ASSERT_EQ(ImgAccessBitmap(&b), IMG_SUCCESS);
  ASSERT_EQ(ImgColorResBitmap(&b, 8, IMG_CRF_OPTIMIZEDPALETTE), IMG_SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 8);
  // All 91 pixels differ and fit in 256 entries, so the optimized palette can hold every colour
  // exactly.
  EXPECT_EQ(b.Colors, 91);
  EXPECT_EQ(b.BytesPerLine, 16);
  EXPECT_NE(b.Addr, nullptr);  // still accessed, now at the new memory
  EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), many), 0);
  ASSERT_EQ(ImgColorResBitmap(&b, 24, 0), IMG_SUCCESS);
  EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), many), 0);
  ASSERT_EQ(ImgColorResBitmap(&b, 32, 0), IMG_SUCCESS);
  EXPECT_EQ(b.BytesPerLine, 52);
  EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(b), many), 0);

  // 16 bits keep the top five bits of each channel and widen them back by repetition.
  ASSERT_EQ(ImgColorResBitmap(&b, 16, 0), IMG_SUCCESS);
  Picture p = kv::test::PictureOf(b);
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    int v = many.rgb[i] & 0xF8;
    // Red 95 is an example: masked it is 88, its top three bits add 2, and 90 is expected.
    ASSERT_EQ(p.rgb[i], v | (v >> 5)) << i;
  }

  // More index bits keep the palette and the indices.
  Picture eight = kv::test::EightColours();
  IMGBITMAP e = kv::test::BitmapOf(eight);
  ASSERT_EQ(ImgColorResBitmap(&e, 4, IMG_CRF_OPTIMIZEDPALETTE), IMG_SUCCESS);
  EXPECT_EQ(e.Colors, 8);
  IMGPALENTRY before[8], after[8];
  ImgGetBitmapPalette(&e, 0, 8, before);
  ASSERT_EQ(ImgColorResBitmap(&e, 8, 0), IMG_SUCCESS);
  EXPECT_EQ(e.Colors, 8);
  ImgGetBitmapPalette(&e, 0, 8, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(kv::test::MaxDifference(kv::test::PictureOf(e), eight), 0);
  EXPECT_EQ(ImgColorResBitmap(&e, 2, 0), IMG_ERROR_BITDEPTH);
  ImgFreeBitmap(&e);
  ImgFreeBitmap(&b);
}

TEST(ColorRes, FixedPalettes) {
  Picture p{5, 1, {250, 5, 5, /**/ 10, 10, 10, /**/ 120, 130, 125, /**/ 0, 0, 140, /**/ 200, 200, 200}};
  struct Case {
    int bpp;
    int colours;
    // The palette index expected for each pixel of p. At 8 bits (250, 5, 5) is nearest to cube
    // level 5, 0, 0, hence 36 x 5 = 180. The greys start at 216, about 6.2 apart, so (10, 10, 10)
    // is closer to 12 at 217 than to 6 at 216.
    int index[5];
  };
  // 8 bits: the cube index is 36 r + 6 g + b of levels 0, 51, ..., 255, then 40 greys from 6 to 249.
  // 4 bits: the 16 VGA colours. 1 bit: black and white.
  const Case cases[] = {{8, 256, {180, 217, 235, 3, 247}}, {4, 16, {9, 0, 8, 4, 7}}, {1, 2, {0, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    IMGBITMAP b = kv::test::BitmapOf(p);
    ASSERT_EQ(ImgColorResBitmap(&b, c.bpp, IMG_CRF_FIXEDPALETTE), IMG_SUCCESS);
    EXPECT_EQ(b.Colors, c.colours);
    ASSERT_EQ(ImgAccessBitmap(&b), IMG_SUCCESS);
    for (int x = 0; x < 5; ++x) {
      // With a single row the index sits at the start of Addr. The left pixel of a pair is in the
      // high half of a 4-bit byte, and the leftmost pixel of a 1-bit byte is bit 7.
      int index = c.bpp == 8   ? b.Addr[x]
                  : c.bpp == 4 ? (b.Addr[x / 2] >> (x % 2 ? 0 : 4)) & 15
                               : (b.Addr[0] >> (7 - x)) & 1;
      EXPECT_EQ(index, c.index[x]) << x;
    }
    ImgFreeBitmap(&b);
  }
}

TEST(ColorRes, MedianCutKeepsColoursClose) {
  // 4096 different colours, far more than 256 entries can hold, so some loss is certain and only
  // its size is checked.
  Picture p{64, 64, {}};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) p.rgb.insert(p.rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)});
  IMGBITMAP b = kv::test::BitmapOf(p);
  ASSERT_EQ(ImgColorResBitmap(&b, 8, IMG_CRF_OPTIMIZEDPALETTE), IMG_SUCCESS);
  EXPECT_EQ(b.Colors, 256);
  long total = 0;
  Picture q = kv::test::PictureOf(b);
  for (size_t i = 0; i < p.rgb.size(); ++i) total += std::abs(int(p.rgb[i]) - int(q.rgb[i]));
  // The mean error per channel, over 64 x 64 x 3 = 12288 values.
  EXPECT_LT(total / double(p.rgb.size()), 6.0);
  // The fixed palette is coarser on the same picture.
  IMGBITMAP f = kv::test::BitmapOf(p);
  ASSERT_EQ(ImgColorResBitmap(&f, 8, IMG_CRF_FIXEDPALETTE), IMG_SUCCESS);
  // Cube levels are 51 apart, so a channel's nearest level is at most 25 away; the bound allows
  // one more.
  EXPECT_LE(kv::test::MaxDifference(kv::test::PictureOf(f), p), 26);
  ImgFreeBitmap(&b);
  ImgFreeBitmap(&f);
}

}  // namespace
