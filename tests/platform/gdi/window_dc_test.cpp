// The window manager's DCs: origin, visible region, paint region and reset.
#include "platform/gdi/window_dc.h"

#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/testsupport/screen_seam.h"

namespace kv::test {
namespace {

// Draws through device contexts bound to a screen or to a surface and checks which pixels changed.
// The window tests put up a ScopedScreen first, then check that drawing in client coordinates
// lands on the right screen pixels, shifted by the DC's origin, or comes back through a blit. The
// surface tests hold the Surface themselves and read it through the DC or its dirty rectangle. A
// DC opened on a ScopedScreen is deleted before that screen goes out of scope.
TEST(WindowDC, DrawsAtItsOriginInsideVisibleAndPaintRegions) {
  ScopedScreen screen(32, 200, 100);
  HRGN vis = CreateRectRgn(50, 20, 150, 80);  // the window's visible part, screen coordinates
  HDC dc = gdi::CreateWindowDC(POINT{50, 20}, vis, 0x1234);
  ASSERT_TRUE(dc);
  EXPECT_EQ(gdi::GetDCOwner(dc), 0x1234u);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
  RECT box;
  // The region less the origin: 50..150 by 20..80 in screen coordinates becomes 0..100 by 0..60
  // for the client.
  GetClipBox(dc, &box);  // client coordinates
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 60);
  // The fill is larger than the window on every side, so only clipping keeps it inside. Right and
  // bottom edges are exclusive: x 149 turns white, x 150 stays black.
  PatBlt(dc, -10, -10, 300, 300, WHITENESS);
  EXPECT_EQ(ScreenPixel(50, 20), 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(149, 79), 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(49, 20), 0u);
  EXPECT_EQ(ScreenPixel(150, 50), 0u);
  // BeginPaint: only the update region is painted.
  HRGN update = CreateRectRgn(60, 30, 70, 40);
  // The paint region is in screen coordinates too and narrows the visible region. Of the whole
  // client area filled next, only 60..70 by 30..40 turns black.
  EXPECT_TRUE(gdi::SetDCPaintRegion(dc, update));
  PatBlt(dc, 0, 0, 100, 60, BLACKNESS);
  EXPECT_EQ(ScreenPixel(60, 30), 0u);
  EXPECT_EQ(ScreenPixel(59, 30), 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(70, 40), 0xFFFFFFu);
  EXPECT_TRUE(gdi::SetDCPaintRegion(dc, nullptr));  // EndPaint
  // The window moves.
  EXPECT_TRUE(gdi::SetDCOrigin(dc, POINT{0, 0}));
  // Without this the old region, starting at (50, 20), would clip the pixel set at (1, 1).
  EXPECT_TRUE(gdi::SetDCVisibleRegion(dc, nullptr));
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  // ScreenPixel puts red in the high byte, whereas a COLORREF has it in the low one.
  EXPECT_EQ(ScreenPixel(1, 1), 0xFF0000u);
  // A common DC handed out again starts from the defaults.
  SetTextColor(dc, RGB(1, 2, 3));
  SaveDC(dc);
  EXPECT_TRUE(gdi::ResetDC(dc));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_FALSE(RestoreDC(dc, -1));
  DeleteDC(dc);
  DeleteObject(vis);
  DeleteObject(update);
}

TEST(WindowDC, BlitBetweenWindowAndMemoryReadsScreenPixels) {
  ScopedScreen screen(32, 100, 100);
  HDC win = gdi::CreateWindowDC(POINT{10, 10}, nullptr);
  SetPixel(win, 2, 3, RGB(0, 0, 255));
  HDC mem = CreateCompatibleDC(win);
  HBITMAP bm = CreateCompatibleBitmap(win, 5, 5);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, 5, 5, win, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 2, 3), RGB(0, 0, 255));
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteDC(win);
}

TEST(WindowDC, SurfaceDCsForPagesAndDirtyRectangles) {
  auto page = std::make_shared<screen::Surface>(80, 60, screen::PixelFormat::Rgb32);
  gdi::SurfaceDCOptions o;
  o.technology = DT_RASPRINTER;
  o.logPixels = 300;
  HDC dc = gdi::CreateSurfaceDC(page, o);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
  // Empties the dirty rectangle, so that the next TakeDirty reports the FillRect alone.
  page->TakeDirty();
  RECT r{5, 6, 7, 9};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT d = page->TakeDirty();
  EXPECT_EQ(d.left, 5);
  EXPECT_EQ(d.top, 6);
  EXPECT_EQ(d.right, 7);
  EXPECT_EQ(d.bottom, 9);
  EXPECT_EQ(gdi::GetDCSurface(dc), page);
  DeleteDC(dc);
}

// Grey for index 15 only, so an index that is off by one shows up as blue.
COLORREF FakeSysColor(int index) { return index == 15 ? RGB(192, 192, 192) : RGB(0, 0, 255); }

TEST(WindowDC, FillRectTakesSystemColourBrushes) {
  auto page = std::make_shared<screen::Surface>(4, 4, screen::PixelFormat::Rgb32);
  HDC dc = gdi::CreateSurfaceDC(page, {});
  RECT r{0, 0, 2, 2};
  const HBRUSH btnFace = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1));  // COLOR_BTNFACE + 1
  EXPECT_EQ(FillRect(dc, &r, btnFace), 0);                                          // no colours known yet
  gdi::SetSystemColorLookup(&FakeSysColor);
  EXPECT_NE(FillRect(dc, &r, btnFace), 0);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
  gdi::SetSystemColorLookup(nullptr);
  // Real GDI handles never take those values.
  for (int i = 0; i < 17; ++i)
    if (HGDIOBJ h = GetStockObject(i)) EXPECT_GE(reinterpret_cast<uintptr_t>(h), 32u);
  DeleteDC(dc);
}

TEST(WindowDC, ScreenDCSeesTheDepthChosenAtStart) {
  {
    ScopedScreen screen(8);
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_EQ(gdi::GetDCSurface(dc)->Format(), screen::PixelFormat::Index8);
    DeleteDC(dc);
  }
  // The 8-bit screen has gone out of scope, so this DC reports the default screen.
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(dc);
  EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace kv::test
