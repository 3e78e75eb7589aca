// DrawDib on the 8-bit palette device: DIB colours go through the handle's palette (its own, or
// the caller's), which is realised into the system palette before the pixels are drawn.
#include <gtest/gtest.h>

#include <set>

#include "platform/testsupport/gdi_seam.h"
#include "platform/testsupport/screen_seam.h"
#include "platform/vfw/vfw.h"
#include "tests/platform/vfw/memory_canvas.h"

namespace kv::test {
namespace {

class DrawDibPaletteDevice : public ::testing::Test {
 protected:
  ScopedScreen screen_{8, 64, 64};
  HDRAWDIB dd_ = DrawDibOpen();
  void SetUp() override {
    ASSERT_TRUE(screen_.ok());
    ASSERT_NE(dd_, nullptr);
  }
  void TearDown() override { DrawDibClose(dd_); }
};

uint32_t Rgb(const RGBQUAD& q) { return uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue; }

// Colours no static entry has.
const RGBQUAD kColours[] = {{10, 200, 30, 0}, {90, 20, 160, 0}, {33, 66, 99, 0}, {250, 130, 5, 0}};

TEST_F(DrawDibPaletteDevice, EightBitColoursShowExactlyThroughTheOwnPalette) {
  MemoryCanvas canvas(8, 4, true);
  TestDib d = TestDib::Make(8, 4, 8, 4);
  for (int i = 0; i < 4; ++i) d.table()[i] = kColours[i];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) *d.At(x, y) = static_cast<uint8_t>((x + y) % 4);
  ASSERT_TRUE(DrawDibDraw(dd_, canvas.dc(), 0, 0, 8, 4, d.header(), d.bits.data(), 0, 0, 8, 4, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.Pixel(x, y), Rgb(kColours[(x + y) % 4])) << x << "," << y;

  // The own palette holds the DIB's colours and has 256 entries.
  HPALETTE own = DrawDibGetPalette(dd_);
  ASSERT_NE(own, nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(own, 0, 256, e), 256u);
  EXPECT_EQ(e[2].peRed, 99);
  EXPECT_EQ(e[2].peGreen, 66);
  EXPECT_EQ(e[2].peBlue, 33);
  // Realised already: nothing changes a second time.
  EXPECT_EQ(DrawDibRealize(dd_, canvas.dc(), FALSE), 0u);
}

TEST_F(DrawDibPaletteDevice, HighColourPixelsTakeTheNearestEntryOfTheCallersPalette) {
  // Entries whose colours five bits per channel can hold exactly.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  PALETTEENTRY* pe = lp->palPalEntry;
  pe[0] = {132, 16, 66, 0};
  pe[1] = {8, 173, 99, 0};
  pe[2] = {255, 255, 0, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  ASSERT_TRUE(DrawDibSetPalette(dd_, pal));
  EXPECT_EQ(DrawDibGetPalette(dd_), pal);

  MemoryCanvas canvas(3, 2, true);
  TestDib d = TestDib::Make(3, 2, 24);
  // Row 0: the entries' own colours; row 1: colours near them.
  const uint32_t colours[2][3] = {{0x841042, 0x08AD63, 0xFFFF00}, {0x801545, 0x10A860, 0xF0F010}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = d.At(x, y);
      p[0] = colours[y][x] & 0xFF;
      p[1] = (colours[y][x] >> 8) & 0xFF;
      p[2] = colours[y][x] >> 16;
    }
  ASSERT_TRUE(DrawDibDraw(dd_, canvas.dc(), 0, 0, 3, 2, d.header(), d.bits.data(), 0, 0, 3, 2, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.Pixel(x, y), colours[0][x]) << x << "," << y;

  // Taking the caller's palette off falls back to the handle's own.
  ASSERT_TRUE(DrawDibSetPalette(dd_, nullptr));
  EXPECT_EQ(DrawDibGetPalette(dd_), nullptr);  // none made until the next draw needs one
  ASSERT_TRUE(DrawDibDraw(dd_, canvas.dc(), 0, 0, 3, 2, d.header(), d.bits.data(), 0, 0, 3, 2, 0));
  HPALETTE own = DrawDibGetPalette(dd_);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, pal);
  EXPECT_EQ(GetPaletteEntries(own, 0, 0, nullptr), 256u);
  DeleteObject(pal);
}

TEST_F(DrawDibPaletteDevice, BeginMakesThePaletteAndEndFreesIt) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const size_t before = LiveGdiObjects();
  TestDib d = TestDib::Make(2, 2, 8, 2);
  d.table()[0] = kColours[0];
  d.table()[1] = kColours[1];
  ASSERT_TRUE(DrawDibBegin(dd_, screen, 2, 2, d.header(), 2, 2, 0));
  HPALETTE own = DrawDibGetPalette(dd_);
  ASSERT_NE(own, nullptr);
  EXPECT_GT(DrawDibRealize(dd_, screen, FALSE), 0u);  // new colours enter the system palette
  PALETTEENTRY sys[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  std::set<uint32_t> shown;
  for (const PALETTEENTRY& e : sys) shown.insert(uint32_t{e.peRed} << 16 | uint32_t{e.peGreen} << 8 | e.peBlue);
  EXPECT_TRUE(shown.count(Rgb(kColours[0])));
  EXPECT_TRUE(shown.count(Rgb(kColours[1])));
  ASSERT_TRUE(DrawDibEnd(dd_));
  EXPECT_EQ(DrawDibGetPalette(dd_), nullptr);
  EXPECT_EQ(LiveGdiObjects(), before);
  DeleteDC(screen);
}

}  // namespace
}  // namespace kv::test
