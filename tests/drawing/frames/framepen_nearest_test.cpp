// Conversions to 8 bits give, for every pixel, the index GetNearestPaletteIndex gives for its
// colour in a palette of the destination's colour table.
#include <gtest/gtest.h>

#include <random>

#include "tests/drawing/frames/framepen_support.h"

namespace framepen::test {
namespace {

// Converts a 24-bit and a 16-bit image to 8 bits for several colour tables and compares each index
// with GDI's answer. A PaletteCase supplies the table entry by entry, and PaletteOf builds a
// logical palette from it, so both sides search the same colours in the same order. The 16-bit
// part reuses the header and table prepared for the 24-bit part.
struct PaletteCase {
  const char* name;
  int entries;
  std::function<RGBQUAD(int i, std::mt19937& rng)> entry;
};

HPALETTE PaletteOf(Dib& d, int entries) {
  // LOGPALETTE ends in a variable-length array, so the block has room for 256 entries, the largest
  // table used here.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries);
  for (int k = 0; k < entries; ++k) {
    const RGBQUAD& q = d.table()[k];
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are copied by name.
    lp->palPalEntry[k] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return CreatePalette(lp);
}

class NearestIndex : public ::testing::TestWithParam<PaletteCase> {
 protected:
  FramePen pen_;
};

TEST_P(NearestIndex, MatchesGetNearestPaletteIndex) {
  ASSERT_TRUE(pen_.ok());
  const PaletteCase& c = GetParam();
  std::mt19937 rng(12345);
  Dib dst24(128, 64, 8, 256);
  for (int i = 0; i < c.entries; ++i) dst24.table()[i] = c.entry(i, rng);
  // Limits the search to the entries the palette has. With "one", the 255 zeroed entries behind it
  // would otherwise win for dark colours.
  dst24.header()->biClrUsed = static_cast<DWORD>(c.entries);
  HPALETTE hpal = PaletteOf(dst24, c.entries);
  ASSERT_NE(hpal, nullptr);

  // 24 bits: random colours, and colours at and next to the entries.
  Dib src24(128, 64, 24);
  std::uniform_int_distribution<int> byte(0, 255), near(-2, 2);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 128; ++j) {
      uint8_t* p = src24.Row(i) + 3 * j;
      if ((i + j) % 3 == 0) {
        const RGBQUAD& q = dst24.table()[(i * 128 + j) % c.entries];
        // Clamping keeps the colour beside its entry: 254 + 2 becomes 255, where the cast alone
        // would wrap to 0.
        p[0] = static_cast<uint8_t>(std::clamp(q.rgbBlue + near(rng), 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(q.rgbGreen + near(rng), 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(q.rgbRed + near(rng), 0, 255));
      } else {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(byte(rng));
      }
    }
  ASSERT_EQ(pen_.convertDib(dst24.header(), dst24.bits.data(), src24.header(), src24.bits.data()), DRAWERR_OK);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 128; ++j) {
      const uint8_t* p = src24.Row(i) + 3 * j;
      ASSERT_EQ(dst24.Row(i)[j], GetNearestPaletteIndex(hpal, RGB(p[2], p[1], p[0])))
          << c.name << " at " << i << "," << j;
    }

  // 16 bits: every 5-5-5 colour once (256 x 128 pixels).
  Dib src16(256, 128, 16), dst16(256, 128, 8, 256);
  // Copies header and table together, which also brings the 128 x 64 size, so width and height are
  // set again below.
  std::copy(dst24.format.begin(), dst24.format.end(), dst16.format.begin());
  dst16.header()->biWidth = 256;
  dst16.header()->biHeight = 128;
  for (int v = 0; v < 32768; ++v) {
    // The pixel's position encodes its colour: v = 0x7C00 (31744) lies in row 124, column 0, low
    // byte first.
    uint8_t* p = src16.Row(v / 256) + 2 * (v % 256);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  ASSERT_EQ(pen_.convertDib(dst16.header(), dst16.bits.data(), src16.header(), src16.bits.data()), DRAWERR_OK);
  for (int v = 0; v < 32768; ++v)
    ASSERT_EQ(dst16.Row(v / 256)[v % 256],
              GetNearestPaletteIndex(hpal, RGB((v >> 10) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3)))
        << c.name << " colour " << v;
  DeleteObject(hpal);
}

RGBQUAD Random(int, std::mt19937& rng) {
  std::uniform_int_distribution<int> b(0, 255);
  return RGBQUAD{BYTE(b(rng)), BYTE(b(rng)), BYTE(b(rng)), 0};
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, NearestIndex,
    ::testing::Values(PaletteCase{"random256", 256, Random},
                      PaletteCase{"cube", 216,
                                  [](int i, std::mt19937&) {
                                    // Six levels per channel, blue fastest: entry 7 is blue 51,
                                    // green 51, red 0, and entry 215 is white.
                                    return RGBQUAD{BYTE(51 * (i % 6)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), 0};
                                  }},
                      // Many entries repeat; the first of equal entries must win.
                      PaletteCase{"duplicates", 256,
                                  [](int i, std::mt19937&) {
                                    // The cycles of 5, 3 and 7 meet after 105 entries, so entries
                                    // 105 and 210 repeat entry 0.
                                    return RGBQUAD{BYTE(i % 5 * 60), BYTE(i % 3 * 120), BYTE(i % 7 * 40), 0};
                                  }},
                      PaletteCase{"greys", 64,
                                  [](int i, std::mt19937&) {
                                    return RGBQUAD{BYTE(i * 4), BYTE(i * 4), BYTE(i * 4), 0};
                                  }},
                      PaletteCase{
                          "clustered", 256,
                          [](int i, std::mt19937& rng) {
                            // All entries lie within 14 levels per channel, so many are almost
                            // equally near to a given colour.
                            std::uniform_int_distribution<int> d(0, 12);
                            return RGBQUAD{BYTE(100 + d(rng)), BYTE(40 + d(rng)), BYTE(200 + d(rng) + i % 2), 0};
                          }},
                      PaletteCase{"one", 1,
                                  [](int, std::mt19937&) {
                                    return RGBQUAD{30, 60, 90, 0};
                                  }},
                      PaletteCase{"sixteen", 16, Random}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace framepen::test
