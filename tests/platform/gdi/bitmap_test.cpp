// Bitmaps and DIBs: formats, conversions between depths, stretching and DIB round trips.
#include <gtest/gtest.h>

#include <random>

#include "platform/testsupport/screen_seam.h"
#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Checks how bitmaps and DIBs store, convert and scale pixels by writing known values through one
// call and reading them back through another. The DIB tests get a zeroed buffer from MakeDib, fill
// its bits and sometimes its colour table, and pass it to the DIB calls; results are read from a
// Canvas, from a second buffer or from the bitmap itself. Tests that need a palette device put a
// ScopedScreen in place before they create a canvas with 0 bits, because such a canvas takes its
// depth from the screen at that moment.
struct DibBuffer {
  std::vector<uint8_t> header;  // BITMAPINFO with room for 256 colours
  std::vector<uint8_t> bits;
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(header.data()); }
  RGBQUAD* colors() { return info()->bmiColors; }
};

// Reserves 256 table entries at every depth, so a call that returns a colour table has room for
// the largest one. Rows are padded to four bytes: 13 pixels at 24 bits are 312 bits or 39 bytes,
// so 40 a row. The sign of h goes into the header, where negative means top-down, but is dropped
// for the size, so -2 still reserves two rows.
DibBuffer MakeDib(int w, int h, int bpp) {
  DibBuffer d;
  d.header.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER& bh = d.info()->bmiHeader;
  bh.biSize = sizeof(BITMAPINFOHEADER);
  bh.biWidth = w;
  bh.biHeight = h;
  bh.biPlanes = 1;
  bh.biBitCount = static_cast<WORD>(bpp);
  bh.biCompression = BI_RGB;
  d.bits.assign(static_cast<size_t>(WIDTHBYTES(w * bpp)) * std::abs(h), 0);
  return d;
}

TEST(Bitmaps, GetObjectDescribesEachDepth) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    HBITMAP bm = CreateBitmap(13, 5, 1, static_cast<UINT>(bpp), nullptr);
    ASSERT_TRUE(bm) << bpp;
    BITMAP b{};
    EXPECT_EQ(GetObject(bm, sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmWidth, 13);
    EXPECT_EQ(b.bmHeight, 5);
    EXPECT_EQ(b.bmBitsPixel, bpp);
    EXPECT_EQ(b.bmPlanes, 1);
    EXPECT_EQ(b.bmWidthBytes % 2, 0);
    // Rows of a device bitmap are padded to 16 bits, not to the 32 bits of a DIB: 13 pixels at 4
    // bits are 52 bits, and (52 + 15) / 16 * 2 gives 8 bytes.
    EXPECT_EQ(b.bmWidthBytes, (13 * bpp + 15) / 16 * 2);
    DeleteObject(bm);
  }
  // A depth or size that cannot be met gives a null handle; it is not rounded to the next one that
  // can.
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
}

TEST(Bitmaps, BitmapBitsRoundTripWithWordAlignedRows) {
  const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
  WORD back[8] = {};
  // Each row of 8 pixels takes a full WORD, hence 16 bytes for 8 rows. The pixels are in the low
  // byte, which comes first in memory on a little-endian machine.
  EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 16);
  EXPECT_EQ(std::vector<WORD>(back, back + 8), std::vector<WORD>(rows, rows + 8));
  DeleteObject(bm);
}

TEST(Bitmaps, SixteenColourBitmapsKeepFourBitValues) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 1, 1, 4, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  // Two pixels share a byte, the left one in the high half, so filling the first two makes the
  // whole first byte 0xF for each half. The four pixels of the row need just the two bytes read
  // below.
  PatBlt(dc, 0, 0, 2, 1, WHITENESS);
  SetPixel(dc, 2, 0, RGB(255, 0, 0));
  uint8_t bits[2] = {};
  GetBitmapBits(bm, 2, bits);
  EXPECT_EQ(bits[0], 0xFF);  // white is colour 15
  EXPECT_EQ(bits[1], 0x90);  // red is colour 9, then black
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  // The bitmap has to leave the DC first, since DeleteObject refuses an object that is still
  // selected.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(Bitmaps, CompatibleBitmapFollowsTheDevice) {
  for (int depth : {32, 8}) {
    // Has to exist before CreateDC, so that the display DC opened next has this depth.
    ScopedScreen screen(depth);
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 10, 10);
    BITMAP b{};
    GetObject(bm, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, depth);
    // A memory DC is compatible with its selected bitmap: monochrome at first.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP mono = CreateCompatibleBitmap(mem, 10, 10);
    GetObject(mono, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 1);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), depth);  // the device's, not the bitmap's
    DeleteObject(mono);
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteDC(dc);
  }
}

TEST(Conversions, MonoToColourUsesTextForZeroAndBackgroundForOne) {
  Canvas mono(8, 1, 1), colour(8, 1);
  mono.SetPixels({0, 1, 0, 1, 1, 1, 0, 0});
  // A monochrome source brings no colours of its own. They are taken from the destination DC, so
  // they are set on colour and not on mono.
  SetTextColor(colour.dc(), RGB(255, 0, 0));
  SetBkColor(colour.dc(), RGB(0, 0, 255));
  BitBlt(colour.dc(), 0, 0, 8, 1, mono.dc(), 0, 0, SRCCOPY);
  // COLORREF keeps red in its low byte, while a 32-bit device value is 0x00RRGGBB, so RGB(255, 0,
  // 0) is read back as 0xFF0000.
  const uint32_t t = 0xFF0000, b = 0x0000FF;
  EXPECT_EQ(colour.Pixels(), (std::vector<uint32_t>{t, b, t, b, b, b, t, t}));
}

TEST(Conversions, ColourToMonoMarksTheBackgroundColour) {
  Canvas colour(6, 1), mono(6, 1, 1);
  colour.SetPixels({0x102030, 0xFFFFFF, 0x102030, 0, 0x102031, 0x102030});
  // In this direction the background colour of the source DC decides. Only an exact match becomes
  // 1: 0x102031 is one step of blue away from 0x102030 and gives 0, just as white and black do.
  SetBkColor(colour.dc(), RGB(0x10, 0x20, 0x30));
  BitBlt(mono.dc(), 0, 0, 6, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(mono.Pixels(), (std::vector<uint32_t>{1, 0, 1, 0, 0, 1}));
}

TEST(Conversions, PaletteBitmapToTrueColourThroughItsTable) {
  ScopedScreen screen(8);
  Canvas idx(4, 1, 0), rgb(4, 1, 32);
  // The values below are palette indices, so the test stops here if the screen-compatible canvas
  // did not come out with 8 bits.
  ASSERT_EQ(idx.bits(), 8);
  idx.SetPixels({0, 249, 250, 255});  // black, red, green, white among the static colours
  BitBlt(rgb.dc(), 0, 0, 4, 1, idx.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(rgb.Pixels(), (std::vector<uint32_t>{0, 0xFF0000, 0x00FF00, 0xFFFFFF}));
  // On the way back each colour looks for the closest table entry: 0x0000FE is one step from the
  // pure blue at 252, and 0x101010 is nearest to the black at 0.
  rgb.SetPixels({0x0000FE, 0xC0C0C0, 0x800000, 0x101010});
  BitBlt(idx.dc(), 0, 0, 4, 1, rgb.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(idx.Pixels(), (std::vector<uint32_t>{252, 7, 1, 0}));  // nearest entries
}

TEST(Stretch, ShrinkModesCombineDroppedPixels) {
  struct Case {
    int mode;
    uint32_t want;
  };
  // Four source pixels fall on one: AND keeps dark lines on white, OR keeps light ones.
  const std::vector<uint32_t> src = {0xFFFFFF, 0x0F0F0F, 0xF0F0F0, 0xFFFFFF};
  // ANDing the four pixels gives 0, because 0x0F0F0F and 0xF0F0F0 have no bit in common; ORing
  // them gives 0xFFFFFF. COLORONCOLOR combines nothing and keeps a single source pixel.
  for (Case c : {Case{BLACKONWHITE, 0x000000}, Case{WHITEONBLACK, 0xFFFFFF}, Case{COLORONCOLOR, 0xFFFFFF}}) {
    Canvas s(4, 1), d(1, 1);
    s.SetPixels(src);
    // The return value is the previous mode. A new DC starts with BLACKONWHITE, which the last
    // part of this test relies on.
    EXPECT_EQ(SetStretchBltMode(d.dc(), c.mode), BLACKONWHITE);
    StretchBlt(d.dc(), 0, 0, 1, 1, s.dc(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(d.At(0, 0), c.want) << c.mode;
  }
  // The default mode keeps a one-pixel dark line shrunk to a quarter, in both directions.
  Canvas s(8, 8), d(2, 2);
  s.Fill(0xFFFFFF);
  MoveTo(s.dc(), 1, 0);
  LineTo(s.dc(), 1, 8);
  // Each 4 x 4 block of the source becomes one pixel. The line in column 1 crosses both left-hand
  // blocks, so they are ANDed to black, while the right-hand blocks stay white.
  StretchBlt(d.dc(), 0, 0, 2, 2, s.dc(), 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(d.Pixels(), (std::vector<uint32_t>{0, 0xFFFFFF, 0, 0xFFFFFF}));
}

TEST(Stretch, EnlargesAndMirrors) {
  Canvas s(3, 1), d(6, 1);
  s.SetPixels({1, 2, 3});
  StretchBlt(d.dc(), 0, 0, 6, 1, s.dc(), 0, 0, 3, 1, SRCCOPY);
  EXPECT_EQ(d.Pixels(), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
  Canvas m(3, 1);
  // A width of -3 from x = 2 covers columns 2, 1 and 0 in that order, so source column 0 lands on
  // column 2 and the row comes out reversed.
  StretchBlt(m.dc(), 2, 0, -3, 1, s.dc(), 0, 0, 3, 1, SRCCOPY);
  EXPECT_EQ(m.Pixels(), (std::vector<uint32_t>{3, 2, 1}));
}

// SetDIBits then GetDIBits at the same depth gives the same bits back, on a true-colour bitmap.
class DibRoundTrip : public ::testing::TestWithParam<int> {};

// Up to 8 bits a pixel only comes back unchanged if its colour is in the table GetDIBits will use.
// That table is therefore queried first and copied into the DIB, and the random pixels are picked
// from it before the trip through the 32-bit canvas.
TEST_P(DibRoundTrip, SameBitsBack) {
  const int bpp = GetParam(), w = 13, h = 7;
  Canvas cv(w, h, 32);
  DibBuffer query = MakeDib(w, h, bpp);
  // The colour table GetDIBits uses for this depth; the fixture draws only from it.
  ASSERT_GT(GetDIBits(cv.dc(), cv.bitmap(), 0, h, nullptr, query.info(), DIB_RGB_COLORS), 0);
  DibBuffer dib = MakeDib(w, h, bpp);
  std::memcpy(dib.colors(), query.colors(), 256 * sizeof(RGBQUAD));
  // Seeding with the depth makes each parameter produce the same pixels on every run, so a failure
  // can be repeated.
  std::mt19937 rng(bpp);
  const int colors = bpp <= 8 ? 1 << bpp : 0;
  // Distinct table colours only, so that a colour maps back to its own index.
  std::vector<int> usable;
  for (int i = 0; i < colors; ++i) {
    bool dup = false;
    // Compares blue, green and red and leaves out the reserved fourth byte. If entries 3 and 8 had
    // the same colour, a pixel written as 8 could come back as 3, so only the first of them is
    // kept.
    for (int j : usable) dup |= std::memcmp(&dib.colors()[i], &dib.colors()[j], 3) == 0;
    if (!dup) usable.push_back(i);
  }
  // Thirteen pixels at 1 bit fill 2 of the 4 bytes in a row. The padding stays zero, because the
  // comparison at the end covers it too.
  const size_t stride = WIDTHBYTES(w * bpp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* row = dib.bits.data() + stride * y;
      uint32_t v = static_cast<uint32_t>(rng());
      switch (bpp) {
        case 1:
          // The leftmost pixel is the top bit: x = 10 goes into byte 1, shifted left by 7 - 2 = 5.
          // ORing works because the buffer starts out zero.
          row[x / 8] |= static_cast<uint8_t>((usable[v % usable.size()] & 1) << (7 - x % 8));
          break;
        case 4:
          // Even columns go into the high half of the byte and odd ones into the low half, so x =
          // 5 is the low half of byte 2.
          row[x / 2] |= static_cast<uint8_t>(usable[v % usable.size()] << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(usable[v % usable.size()]);
          break;
        case 24:
          std::memcpy(row + 3 * x, &v, 3);
          break;
        case 32:
          // The fourth byte carries no colour but is part of the byte-for-byte comparison, so its
          // random value is cleared.
          v &= 0xFFFFFF;
          std::memcpy(row + 4 * x, &v, 4);
          break;
      }
    }
  EXPECT_EQ(SetDIBits(cv.dc(), cv.bitmap(), 0, h, dib.bits.data(), dib.info(), DIB_RGB_COLORS), h);
  DibBuffer back = MakeDib(w, h, bpp);
  EXPECT_EQ(GetDIBits(cv.dc(), cv.bitmap(), 0, h, back.bits.data(), back.info(), DIB_RGB_COLORS), h);
  EXPECT_EQ(back.bits, dib.bits);
  // MakeDib left this field zero, so GetDIBits must have filled it in: at 24 bits it is 40 * 7 =
  // 280.
  EXPECT_EQ(back.info()->bmiHeader.biSizeImage, stride * h);
  // Bottom-up: the first DIB row is the bitmap's bottom row.
  if (bpp == 32) {
    uint32_t first;
    std::memcpy(&first, dib.bits.data(), 4);
    EXPECT_EQ(cv.At(0, h - 1), first);
  }
}

// A depth added here needs its own case in the switch above, or the bits stay zero and only blank
// data makes the trip.
INSTANTIATE_TEST_SUITE_P(Depths, DibRoundTrip, ::testing::Values(1, 4, 8, 24, 32));

TEST(Dibs, EightBitIndicesRoundTripOnAPaletteBitmap) {
  ScopedScreen screen(8);
  Canvas cv(16, 16, 0);
  ASSERT_EQ(cv.bits(), 8);
  DibBuffer query = MakeDib(16, 16, 8);
  GetDIBits(cv.dc(), cv.bitmap(), 0, 16, nullptr, query.info(), DIB_RGB_COLORS);
  DibBuffer dib = MakeDib(16, 16, 8);
  std::memcpy(dib.colors(), query.colors(), 256 * sizeof(RGBQUAD));
  // The static colours sit at the two ends of the table, ten at each. Cycling through these 20
  // indices over 256 bytes uses each at least 12 times.
  const int statics[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};
  for (size_t i = 0; i < dib.bits.size(); ++i) dib.bits[i] = static_cast<uint8_t>(statics[i % 20]);
  SetDIBits(cv.dc(), cv.bitmap(), 0, 16, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
  DibBuffer back = MakeDib(16, 16, 8);
  GetDIBits(cv.dc(), cv.bitmap(), 0, 16, back.bits.data(), back.info(), DIB_RGB_COLORS);
  EXPECT_EQ(back.bits, dib.bits);
}

TEST(Dibs, StretchDIBitsDrawsTopDownAndBottomUp) {
  for (int height : {2, -2}) {
    DibBuffer dib = MakeDib(2, height, 24);
    // The bytes of a pixel are blue, green, red, so {0, 0, 255} is red. Two pixels take 6 bytes,
    // and the last two of each row are padding.
    const uint8_t rows[2][8] = {{0, 0, 255, 0, 255, 0, 0, 0}, {255, 0, 0, 255, 255, 255, 0, 0}};
    std::memcpy(dib.bits.data(), rows, sizeof rows);  // first row in memory: red, green
    Canvas cv(4, 4);
    EXPECT_EQ(StretchDIBits(cv.dc(), 1, 1, 2, 2, 0, 0, 2, 2, dib.bits.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    // The image is drawn on canvas rows 1 and 2, so 3 - firstRow is the other row in both passes.
    const int firstRow = height > 0 ? 2 : 1;  // bottom-up DIBs start with the bottom row
    EXPECT_EQ(cv.At(1, firstRow), 0xFF0000u) << height;
    EXPECT_EQ(cv.At(2, firstRow), 0x00FF00u) << height;
    EXPECT_EQ(cv.At(1, 3 - firstRow), 0x0000FFu) << height;
    EXPECT_EQ(cv.At(2, 3 - firstRow), 0xFFFFFFu) << height;
    EXPECT_EQ(cv.At(0, 0), 0u);
  }
  // Stretched to twice the size, nearest pixel.
  DibBuffer dib = MakeDib(1, 1, 32);
  uint32_t px = 0x123456;
  std::memcpy(dib.bits.data(), &px, 4);
  Canvas cv(3, 3);
  StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 1, 1, dib.bits.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(cv.At(1, 1), 0x123456u);
  EXPECT_EQ(cv.At(2, 2), 0u);
}

TEST(Dibs, SetDIBitsToDeviceTakesABandOfScanLines) {
  DibBuffer dib = MakeDib(2, 4, 32);
  for (int i = 0; i < 8; ++i) {
    // Each scan has two pixels, so i / 2 is its number: i = 5 lies in scan 2 and gets 0x30.
    uint32_t v = 0x10 * (i / 2 + 1);
    std::memcpy(dib.bits.data() + 4 * i, &v, 4);
  }
  Canvas cv(2, 4);
  // Scan k holds 0x10 * (k + 1), scan 0 at the bottom. Only scans 1 and 2 are passed: the bits
  // start at scan 1, and rows without a scan stay as they were.
  EXPECT_EQ(SetDIBitsToDevice(cv.dc(), 0, 0, 2, 4, 0, 0, 1, 2, dib.bits.data() + 8, dib.info(), DIB_RGB_COLORS), 2);
  // Of the four rows, scan 1 is row 2 and scan 2 is row 1, so 0x30 appears above 0x20, and rows 0
  // and 3 keep their zeros.
  EXPECT_EQ(cv.Pixels(), (std::vector<uint32_t>{0, 0, 0x30, 0x30, 0x20, 0x20, 0, 0}));
}

TEST(Dibs, BadHeadersAreRefused) {
  Canvas cv(4, 4);
  DibBuffer dib = MakeDib(4, 4, 24);
  // Each step spoils one header field and puts it right before the next, so every refusal has a
  // single cause. A count of 0 scan lines is the failure result.
  dib.info()->bmiHeader.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 4, 4, 0, 0, 4, 4, dib.bits.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY), 0);
  dib.info()->bmiHeader.biBitCount = 24;
  dib.info()->bmiHeader.biWidth = 0;
  EXPECT_EQ(SetDIBits(cv.dc(), cv.bitmap(), 0, 4, dib.bits.data(), dib.info(), DIB_RGB_COLORS), 0);
  dib.info()->bmiHeader.biWidth = 4;
  // RLE8 is defined for 8-bit DIBs and contradicts the 24 bits in this header.
  dib.info()->bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(SetDIBits(cv.dc(), cv.bitmap(), 0, 4, dib.bits.data(), dib.info(), DIB_RGB_COLORS), 0);
  dib.info()->bmiHeader.biCompression = BI_RGB;
  // Twenty bytes lie between the 12 of a BITMAPCOREHEADER and the 40 of a BITMAPINFOHEADER, so
  // they match neither.
  dib.info()->bmiHeader.biSize = 20;
  EXPECT_EQ(SetDIBits(cv.dc(), cv.bitmap(), 0, 4, dib.bits.data(), dib.info(), DIB_RGB_COLORS), 0);
}

TEST(Dibs, CreateDIBitmapInitialises) {
  DibBuffer dib = MakeDib(2, 1, 24);
  const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(dib.bits.data(), px, 6);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &dib.info()->bmiHeader, CBM_INIT, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
  ASSERT_TRUE(bm);
  uint32_t back[2];
  // Reads two 32-bit pixels, which depends on the default screen being 32 bits deep. The bytes 1,
  // 2, 3 are blue, green and red, hence 0x030201.
  GetBitmapBits(bm, sizeof back, back);
  EXPECT_EQ(back[0], 0x030201u);
  EXPECT_EQ(back[1], 0x060504u);
  DeleteObject(bm);
  DeleteDC(screen);
}

}  // namespace
}  // namespace kv::test
