// FRAMEPEN's drawing entries over DrawDib.
#include <gtest/gtest.h>

#include "tests/drawing/frames/framepen_support.h"
#include "tests/platform/vfw/memory_canvas.h"

namespace framepen::test {
namespace {

using kv::test::MemoryCanvas;

// Runs FRAMEPEN's draw handles through their life and checks a stretched drawing pixel by pixel. A
// handle from beginDraw holds the palette last set until endDraw; after that, palette calls and a
// second endDraw fail, while drawDib still returns DRAWERR_OK.
TEST(FramePenDraw, HandlesAndPalettes) {
  FramePen pen;
  ASSERT_TRUE(pen.ok());
  HDRAWDIB hdd = pen.beginDraw();
  ASSERT_NE(hdd, nullptr);
  // The handle must fit in 16 bits.
  EXPECT_LT(reinterpret_cast<uintptr_t>(hdd), 0x10000u);
  EXPECT_EQ(pen.getPalette(hdd), nullptr);

  struct {
    LOGPALETTE lp;
  } one{{0x300, 1, {{1, 2, 3, 0}}}};
  HPALETTE hpal = CreatePalette(&one.lp);
  ASSERT_NE(hpal, nullptr);
  EXPECT_EQ(pen.setPalette(hdd, hpal), DRAWERR_OK);
  EXPECT_EQ(pen.getPalette(hdd), hpal);
  EXPECT_EQ(pen.setPalette(hdd, nullptr), DRAWERR_OK);
  EXPECT_EQ(pen.getPalette(hdd), nullptr);

  EXPECT_EQ(pen.endDraw(hdd), DRAWERR_OK);
  EXPECT_EQ(pen.endDraw(hdd), DRAWERR_FAILED);
  EXPECT_EQ(pen.setPalette(hdd, hpal), DRAWERR_FAILED);
  EXPECT_EQ(pen.getPalette(hdd), nullptr);
  // The palette is the test's own, deleted last because setPalette is still called with it after
  // endDraw.
  DeleteObject(hpal);
}

TEST(FramePenDraw, DrawsTheSourceRectangleIntoTheDestination) {
  FramePen pen;
  ASSERT_TRUE(pen.ok());
  HDRAWDIB hdd = pen.beginDraw();
  // A 4 x 4 24-bit image whose pixel (x, y) from the top is (x * 60, y * 60, 7).
  kv::test::TestDib d = kv::test::TestDib::Make(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = d.At(x, y);
      p[0] = 7;
      p[1] = static_cast<uint8_t>(y * 60);
      p[2] = static_cast<uint8_t>(x * 60);
    }
  MemoryCanvas canvas(10, 10);
  RECT dst{5, 2, 9, 6}, src{1, 2, 3, 4};  // 2 x 2 pixels from (1, 2), twice as large at (5, 2)
  EXPECT_EQ(pen.drawDib(canvas.dc(), &dst, d.header(), hdd, d.bits.data(), &src), DRAWERR_OK);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 2 && y < 6;
      // Each source pixel fills 2 x 2 canvas pixels. Canvas (7, 4) shows source (2, 3): red 120,
      // green 180, blue 7, so 0x78B407. Outside the destination the canvas stays white.
      const uint32_t want =
          inside ? uint32_t(1 + (x - 5) / 2) * 60 << 16 | uint32_t(2 + (y - 2) / 2) * 60 << 8 | 7 : 0xFFFFFFu;
      ASSERT_EQ(canvas.Pixel(x, y), want) << x << "," << y;
    }
  // It reports no failure, even for a handle that is gone.
  pen.endDraw(hdd);
  EXPECT_EQ(pen.drawDib(canvas.dc(), &dst, d.header(), hdd, d.bits.data(), &src), DRAWERR_OK);
}

}  // namespace
}  // namespace framepen::test
