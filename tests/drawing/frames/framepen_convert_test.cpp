// CONVERTDIB: the pixel conversions between 8-, 16- and 24-bit DIBs (hand-computed), size queries,
// unsupported depths, row padding, degenerate sizes, large images and bad colour-table indices.
#include <gtest/gtest.h>

#include "tests/drawing/frames/framepen_support.h"

namespace framepen::test {
namespace {

class ConvertDib : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pen_.ok()); }
  DRAWERR Convert(Dib& dst, Dib& src) {
    return pen_.convertDib(dst.header(), dst.bits.data(), src.header(), src.bits.data());
  }
  FramePen pen_;
};

TEST_F(ConvertDib, EntriesWithoutState) {
  EXPECT_EQ(pen_.init(), DRAWERR_OK);
  EXPECT_EQ(pen_.getCaps(), 1u);
  EXPECT_EQ(pen_.decompressDib(1, 2, 3, 4, 5, 6, 7, 8), DRAWERR_UNSUPPORTED);
  EXPECT_EQ(pen_.compressDib(0, 0, 0, 0, 0, 0, 0, 0), DRAWERR_UNSUPPORTED);
  EXPECT_EQ(pen_.quit(), DRAWERR_OK);
}

using Bytes = std::vector<uint8_t>;

// One pixel from one depth to another. Colour tables: the source's for 8-bit sources, the
// destination's for 8-bit destinations.
struct PixelCase {
  const char* name;
  int dstBits, srcBits;
  Bytes src;  // the pixel's bytes
  std::vector<RGBQUAD> srcTable;
  std::vector<RGBQUAD> dstTable;
  Bytes want;
};

const RGBQUAD kOrange{50, 100, 200, 0};  // blue, green, red
const std::vector<RGBQUAD> kReds = {{0, 0, 0, 0}, {0, 0, 250, 0}, {250, 0, 0, 0}, {10, 10, 240, 0}};

const PixelCase kPixelCases[] = {
    {"white 24 to 16", 16, 24, {255, 255, 255}, {}, {}, {0xFF, 0x7F}},
    {"24 to 16 keeps the top five bits", 16, 24, {24, 16, 8}, {}, {}, {0x43, 0x04}},
    {"dark 24 to 16", 16, 24, {7, 7, 7}, {}, {}, {0, 0}},
    {"white 16 to 24", 24, 16, {0xFF, 0x7F}, {}, {}, {248, 248, 248}},
    {"red 31 to 24", 24, 16, {0x00, 0x7C}, {}, {}, {0, 0, 248}},
    {"green 31 to 24", 24, 16, {0xE0, 0x03}, {}, {}, {0, 248, 0}},
    {"blue 31 to 24", 24, 16, {0x1F, 0x00}, {}, {}, {248, 0, 0}},
    {"bit 15 is ignored", 24, 16, {0x00, 0x80}, {}, {}, {0, 0, 0}},
    {"16 to 24 shifts up by three", 24, 16, {0x43, 0x04}, {}, {}, {24, 16, 8}},
    {"8 to 16 through the table", 16, 8, {1}, {{}, kOrange}, {}, {0x86, 0x65}},
    {"8 to 24 through the table", 24, 8, {1}, {{}, kOrange}, {}, {50, 100, 200}},
    {"16 to 16 is a copy", 16, 16, {0xFF, 0xFF}, {}, {}, {0xFF, 0xFF}},
    {"24 to 24 is a copy", 24, 24, {1, 2, 3}, {}, {}, {1, 2, 3}},
    // (245, 5, 5) is 75 from both (250, 0, 0) and (240, 10, 10): the lower index wins.
    {"24 to 8, a tie", 8, 24, {5, 5, 245}, {}, kReds, {1}},
    {"24 to 8, exact", 8, 24, {10, 10, 240}, {}, kReds, {3}},
    {"16 to 8 from (248, 0, 0)", 8, 16, {0x00, 0x7C}, {}, kReds, {1}},
    {"16 to 8 from (232, 8, 8)", 8, 16, {0x21, 0x74}, {}, kReds, {3}},
    // Equal tables still map through the destination palette: entry 2 repeats entry 0's colour.
    {"8 to 8 maps to the first equal entry",
     8,
     8,
     {2},
     {{9, 9, 9, 0}, {1, 2, 3, 0}, {9, 9, 9, 0}},
     {{9, 9, 9, 0}, {1, 2, 3, 0}, {9, 9, 9, 0}},
     {0}},
};

TEST_F(ConvertDib, PixelConversions) {
  for (const PixelCase& c : kPixelCases) {
    Dib src(1, 1, c.srcBits, static_cast<int>(c.srcTable.size()));
    std::copy(c.srcTable.begin(), c.srcTable.end(), src.table());
    std::copy(c.src.begin(), c.src.end(), src.bits.begin());
    Dib dst(1, 1, c.dstBits, static_cast<int>(c.dstTable.size()));
    std::copy(c.dstTable.begin(), c.dstTable.end(), dst.table());
    ASSERT_EQ(Convert(dst, src), DRAWERR_OK) << c.name;
    EXPECT_EQ(Bytes(dst.bits.begin(), dst.bits.begin() + static_cast<long>(c.want.size())), c.want) << c.name;
  }
}

TEST_F(ConvertDib, SizeQuery) {
  Dib dst(320, 240, 24), src(320, 240, 8);
  dst.header()->biSizeImage = 7;
  const Bytes before = dst.format;
  ASSERT_EQ(pen_.convertDib(dst.header(), nullptr, src.header(), nullptr), DRAWERR_OK);
  EXPECT_EQ(dst.header()->biSizeImage, 240u * 960u);
  dst.header()->biSizeImage = 7;
  EXPECT_EQ(dst.format, before);  // no other field changes

  src.header()->biBitCount = 4;  // the source's depth is not looked at
  EXPECT_EQ(pen_.convertDib(dst.header(), nullptr, src.header(), nullptr), DRAWERR_OK);

  Dib other(320, 241, 24);
  EXPECT_EQ(pen_.convertDib(dst.header(), nullptr, other.header(), nullptr), DRAWERR_BADSIZE);
  Dib wider(321, 240, 24);
  EXPECT_EQ(Convert(dst, wider), DRAWERR_BADSIZE);
}

TEST_F(ConvertDib, UnsupportedDepthsAndBadPalettesWriteNothing) {
  struct Case {
    const char* name;
    int dstBits, dstColors, srcBits;
    DWORD dstClrUsed;
    DRAWERR result;
  } cases[] = {
      {"4-bit source", 24, 0, 4, 0, DRAWERR_UNSUPPORTED},
      {"32-bit source", 16, 0, 32, 0, DRAWERR_UNSUPPORTED},
      {"4-bit source to 8 bits", 8, 256, 4, 0, DRAWERR_UNSUPPORTED},
      {"1-bit destination", 1, 2, 24, 2, DRAWERR_UNSUPPORTED},
      {"32-bit destination", 32, 0, 24, 0, DRAWERR_UNSUPPORTED},
      // biClrUsed counts by its low 16 bits: 0x10000 leaves a palette of no entries.
      {"no palette entries", 8, 256, 24, 0x10000, DRAWERR_FAILED},
  };
  for (const Case& c : cases) {
    Dib src(5, 3, c.srcBits, c.srcBits <= 8 ? 1 << c.srcBits : 0, 0x11);
    Dib dst(5, 3, c.dstBits, c.dstColors, 0xAB);
    dst.header()->biClrUsed = c.dstClrUsed;
    EXPECT_EQ(Convert(dst, src), c.result) << c.name;
    EXPECT_EQ(dst.bits, Bytes(dst.bits.size(), 0xAB)) << c.name;
  }
}

TEST_F(ConvertDib, PaddingBytesOfARowAreNotWritten) {
  // 3 pixels: 12-byte rows at 24 bits, 4-byte rows at 8 bits.
  for (int dstBits : {24, 8}) {
    Dib src(3, 4, 16);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        src.Row(i)[2 * j] = static_cast<uint8_t>(0x21 * (i + j));
        src.Row(i)[2 * j + 1] = static_cast<uint8_t>(0x0C * (j + 1));
      }
    Dib dst(3, 4, dstBits, dstBits == 8 ? 256 : 0, 0xCD);
    ASSERT_EQ(Convert(dst, src), DRAWERR_OK);
    const int used = 3 * dstBits / 8;
    for (int i = 0; i < 4; ++i)
      for (int k = used; k < dst.Stride(); ++k) EXPECT_EQ(dst.Row(i)[k], 0xCD) << dstBits << " row " << i;
  }
}

TEST_F(ConvertDib, SixteenToTwentyFourAtEveryRowWidth) {
  // Rows are converted several pixels at a time; every width must end exactly at the row's last
  // pixel and leave the padding alone.
  for (int w = 1; w <= 40; ++w) {
    Dib src(w, 3, 16);
    for (size_t k = 0; k < src.bits.size(); ++k) src.bits[k] = static_cast<uint8_t>(k * 53 + w);
    Dib dst(w, 3, 24, 0, 0xCD);
    ASSERT_EQ(Convert(dst, src), DRAWERR_OK);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < w; ++j) {
        const uint32_t v = src.Row(i)[2 * j] | src.Row(i)[2 * j + 1] << 8;
        const Bytes want{uint8_t((v & 0x1F) << 3), uint8_t(((v >> 5) & 0x1F) << 3), uint8_t(((v >> 10) & 0x1F) << 3)};
        ASSERT_EQ(Bytes(dst.Row(i) + 3 * j, dst.Row(i) + 3 * j + 3), want) << "width " << w << " at " << i << "," << j;
      }
      for (int k = 3 * w; k < dst.Stride(); ++k) ASSERT_EQ(dst.Row(i)[k], 0xCD) << "width " << w;
    }
  }
}

TEST_F(ConvertDib, DegenerateSizesConvertNothing) {
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {4, -3}, {-4, 3}}) {
    for (auto [dstBits, srcBits] : {std::pair{24, 16}, {24, 24}, {16, 16}, {8, 24}}) {
      Dib src(w, h, srcBits, 0, 1);
      Dib dst(w, h, dstBits, dstBits == 8 ? 256 : 0);
      Bytes canary(64, 0xEE);
      const DRAWERR r = pen_.convertDib(dst.header(), canary.data(), src.header(), canary.data());
      EXPECT_EQ(r, DRAWERR_OK) << w << "x" << h << " " << srcBits << "->" << dstBits;
      EXPECT_EQ(canary, Bytes(64, 0xEE)) << w << "x" << h << " " << srcBits << "->" << dstBits;
    }
  }
}

TEST_F(ConvertDib, ImagesLargerThan64KBConvertWithoutASeam) {
  // 24 -> 16 -> 24 keeps the top five bits of every byte, across the whole 90 KB image.
  Dib src(250, 120, 24);
  for (size_t k = 0; k < src.bits.size(); ++k) src.bits[k] = static_cast<uint8_t>(k * 7 + k / 750);
  Dib mid(250, 120, 16), back(250, 120, 24);
  ASSERT_EQ(Convert(mid, src), DRAWERR_OK);
  ASSERT_EQ(Convert(back, mid), DRAWERR_OK);
  for (int i = 0; i < 120; ++i)
    for (int k = 0; k < 750; ++k) ASSERT_EQ(back.Row(i)[k], src.Row(i)[k] & 0xF8) << i << "," << k;

  // An 8-bit image of 300 x 300 to 24 bits: every pixel its table entry.
  Dib pal(300, 300, 8, 256);
  for (int i = 0; i < 256; ++i) pal.table()[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i ^ 0x5A), 0};
  for (size_t k = 0; k < pal.bits.size(); ++k) pal.bits[k] = static_cast<uint8_t>(k % 251);
  Dib wide(300, 300, 24);
  ASSERT_EQ(Convert(wide, pal), DRAWERR_OK);
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) {
      const RGBQUAD& q = pal.table()[pal.Row(i)[j]];
      ASSERT_EQ(Bytes(wide.Row(i) + 3 * j, wide.Row(i) + 3 * j + 3), (Bytes{q.rgbBlue, q.rgbGreen, q.rgbRed}))
          << i << "," << j;
    }
}

TEST_F(ConvertDib, IndicesBeyondTheColourTableReadEntryZero) {
  // A table of two entries and nothing behind it: indices 2 and 255 read entry 0.
  Dib src(4, 1, 8, 2);
  src.table()[0] = RGBQUAD{1, 2, 3, 0};
  src.table()[1] = RGBQUAD{40, 50, 60, 0};
  src.bits[0] = 1;
  src.bits[1] = 2;
  src.bits[2] = 255;
  src.bits[3] = 0;
  Dib to24(4, 1, 24);
  ASSERT_EQ(Convert(to24, src), DRAWERR_OK);
  EXPECT_EQ(Bytes(to24.bits.begin(), to24.bits.begin() + 12), (Bytes{40, 50, 60, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  Dib to16(4, 1, 16);
  ASSERT_EQ(Convert(to16, src), DRAWERR_OK);
  EXPECT_EQ(to16.bits[2], to16.bits[6]);
  Dib to8(4, 1, 8, 2);
  to8.table()[0] = RGBQUAD{60, 50, 40, 0};
  to8.table()[1] = RGBQUAD{3, 2, 1, 0};
  ASSERT_EQ(Convert(to8, src), DRAWERR_OK);
  EXPECT_EQ(Bytes(to8.bits.begin(), to8.bits.end()), (Bytes{0, 1, 1, 1}));
}

TEST_F(ConvertDib, DestinationPaletteSizes) {
  // biClrUsed 16: only the first 16 entries of a 256-entry table take part.
  Dib dst(64, 4, 8, 256);
  for (int i = 0; i < 256; ++i) dst.table()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  dst.header()->biClrUsed = 16;
  Dib src(64, 4, 24);
  for (size_t k = 0; k < src.bits.size(); ++k) src.bits[k] = static_cast<uint8_t>(k * 13);
  ASSERT_EQ(Convert(dst, src), DRAWERR_OK);
  for (uint8_t v : dst.bits) EXPECT_LT(v, 16);
  // A white pixel takes the lightest of the 16 (entry 15), not entry 255.
  src.bits.assign(src.bits.size(), 255);
  ASSERT_EQ(Convert(dst, src), DRAWERR_OK);
  EXPECT_EQ(dst.bits[0], 15);
  // biClrUsed 0 and biClrUsed above 256 use all 256 entries.
  for (DWORD used : {0u, 300u}) {
    dst.header()->biClrUsed = used;
    ASSERT_EQ(Convert(dst, src), DRAWERR_OK) << used;
    EXPECT_EQ(dst.bits[0], 255) << used;
  }
}

}  // namespace
}  // namespace framepen::test
