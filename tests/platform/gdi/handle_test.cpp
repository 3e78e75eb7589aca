// Handles: stale, wrong-kind and null handles make calls fail as the platform's did.
#include <gtest/gtest.h>

#include <functional>

#include "platform/testsupport/gdi_seam.h"
#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Passes null, deleted and wrong-kind handles to GDI calls and expects each call's own failure
// value. As casts one untyped handle to whatever type a call takes, so a single loop can feed the
// same bad values to all of them. Further tests cover when an object may be deleted, which DC may
// hold a bitmap, and that the count of live objects returns to where it began. The last test draws
// with coordinates close to the limits of int.
template <class H>
H As(void* h) {
  return reinterpret_cast<H>(h);
}

TEST(Handles, BadHandlesFail) {
  Canvas cv(4, 4);
  // Creating and deleting at once leaves a value that used to be a valid handle, which is a
  // different case from null.
  HDC staleDC = CreateCompatibleDC(nullptr);
  DeleteDC(staleDC);
  HPEN stalePen = CreatePen(PS_SOLID, 1, 0);
  DeleteObject(stalePen);
  HRGN rgn = CreateRectRgn(0, 0, 1, 1);
  void* wrong = rgn;  // a live handle of another kind
  void* bad[] = {nullptr, staleDC, stalePen, wrong};
  RECT r{0, 0, 2, 2};
  POINT pt{0, 0};
  TEXTMETRIC tm;
  PALETTEENTRY pe[1];
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biBitCount = 32;
  for (void* h : bad) {
    HDC dc = As<HDC>(h);
    // Calls on a DC.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, WHITENESS));
    // The blits are tried with the bad handle on either side and the live canvas on the other, so
    // that both the destination and the source are shown to be checked.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, cv.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(cv.dc(), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(cv.dc(), 0, 0, 1, 1, dc, 0, 0, 1, 1, SRCCOPY));
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_EQ(MoveTo(dc, 1, 1), 0u);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
    EXPECT_EQ(DrawText(dc, "x", 1, &r, 0), 0);
    EXPECT_FALSE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(GetTextExtent(dc, "x", 1), 0u);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
    EXPECT_EQ(SetROP2(dc, R2_NOT), 0);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
    EXPECT_FALSE(LPtoDP(dc, &pt, 1));
    EXPECT_EQ(SaveDC(dc), 0);
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_EQ(GetClipBox(dc, &r), ERROR);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), ERROR);
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    // Calls on objects.
    EXPECT_EQ(FillRect(cv.dc(), &r, As<HBRUSH>(h)), 0);
    EXPECT_EQ(FrameRect(cv.dc(), &r, As<HBRUSH>(h)), 0);
    EXPECT_EQ(CreatePatternBrush(As<HBITMAP>(h)), nullptr);
    // One PALETTEENTRY is four bytes, just enough room for the 4 bytes asked for.
    EXPECT_EQ(GetBitmapBits(As<HBITMAP>(h), 4, pe), 0);
    EXPECT_EQ(GetDIBits(cv.dc(), As<HBITMAP>(h), 0, 1, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SelectPalette(cv.dc(), As<HPALETTE>(h), FALSE), nullptr);
    EXPECT_EQ(GetPaletteEntries(As<HPALETTE>(h), 0, 1, pe), 0u);
    EXPECT_EQ(GetNearestPaletteIndex(As<HPALETTE>(h), 0), CLR_INVALID);
    // The wrong handle is a live region. The region calls would accept it, and DeleteObject would
    // destroy rgn, which the remaining code still needs, so these checks run on the null and stale
    // handles only.
    if (h != wrong) {
      EXPECT_FALSE(DeleteObject(As<HGDIOBJ>(h)));
      EXPECT_EQ(GetObject(As<HGDIOBJ>(h), sizeof tm, &tm), 0);
      EXPECT_EQ(CombineRgn(As<HRGN>(h), rgn, rgn, RGN_OR), ERROR);
      EXPECT_FALSE(PtInRegion(As<HRGN>(h), 0, 0));
      EXPECT_FALSE(InvertRgn(cv.dc(), As<HRGN>(h)));
    }
  }
  // A DC is not an object DeleteObject takes.
  EXPECT_FALSE(DeleteObject(cv.dc()));
  DeleteObject(rgn);
}

TEST(Handles, SelectedObjectsCannotBeDeleted) {
  Canvas cv(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(cv.dc(), pen);
  // A new memory DC starts with the stock black pen, so that is what the first selection hands
  // back.
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  // Saving the state gives the pen a second holder. Once old is selected, the saved state alone
  // keeps the pen from being deleted; RestoreDC then selects it again, so it has to be taken out
  // once more before DeleteObject succeeds.
  int level = SaveDC(cv.dc());
  SelectObject(cv.dc(), old);
  EXPECT_FALSE(DeleteObject(pen));  // a saved state still holds it
  RestoreDC(cv.dc(), level);
  SelectObject(cv.dc(), old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // now stale
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  LOGBRUSH lb{};
  // The brush can still be described and is still white, so the TRUE from DeleteObject did not
  // mean that it was gone.
  EXPECT_EQ(GetObject(GetStockObject(WHITE_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
}

TEST(Handles, ABitmapLivesInOneMemoryDC) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  // The bitmap handed back is the DC's own default one, which is needed later to get bm out again.
  HGDIOBJ oldA = SelectObject(a, bm);
  EXPECT_TRUE(oldA);
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  EXPECT_FALSE(DeleteObject(bm));
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(SelectObject(screen, bm), nullptr);  // only memory DCs take bitmaps
  DeleteDC(screen);
  // As soon as a has its old bitmap back, bm is free and b may take it.
  SelectObject(a, oldA);
  EXPECT_TRUE(SelectObject(b, bm));
  DeleteDC(b);  // deleting the DC lets the bitmap go
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
}

TEST(Handles, SmallIntegersAndNoLeaks) {
  // Only differences from this count are compared, so objects that were alive before the test do
  // not matter.
  const size_t before = LiveGdiObjects();
  std::vector<HGDIOBJ> made = {CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(0), CreateRectRgn(0, 0, 1, 1),
                               CreateBitmap(1, 1, 1, 1, nullptr),
                               CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "")};
  for (HGDIOBJ h : made) {
    EXPECT_NE(h, nullptr);
    // Below 0x10000 a handle fits into a WORD and survives being passed through one.
    EXPECT_LT(reinterpret_cast<uintptr_t>(h), 0x10000u);
  }
  EXPECT_EQ(LiveGdiObjects(), before + made.size());
  for (HGDIOBJ h : made) EXPECT_TRUE(DeleteObject(h));
  EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Coordinates far outside every surface draw what falls inside, quickly, and never overflow.
TEST(Extremes, HugeCoordinatesStayBoundedAndClipped) {
  Canvas cv(16, 16);
  Canvas src(4, 4);
  HDC dc = cv.dc();
  // This is just under the int maximum of 2147483647. The sum of two such values, or the width
  // from -big to big, is 4000000000 and no longer fits into an int.
  const int big = 2000000000;
  cv.Fill(0);
  // The right edge is -big + big = 0 and is exclusive, so column 0 is already outside, and the
  // same goes for the rows.
  EXPECT_TRUE(PatBlt(dc, -big, -big, big, big, WHITENESS));  // ends just above-left of the bitmap
  EXPECT_EQ(Changed(cv, 0).size(), 0u);
  EXPECT_TRUE(PatBlt(dc, 0, 0, big, big, WHITENESS));
  EXPECT_EQ(Changed(cv, 0).size(), 256u);
  EXPECT_TRUE(PatBlt(dc, big, big, big, big, BLACKNESS));
  EXPECT_TRUE(Ellipse(dc, -big, -big, big, big));
  EXPECT_TRUE(RoundRect(dc, -big, -big, big, big, big, big));
  EXPECT_TRUE(Rectangle(dc, -big, -big, big, big));
  // Walking this diagonal pixel by pixel would take 4000000000 steps for the 16 that can be seen.
  MoveTo(dc, -big, -big);
  EXPECT_TRUE(LineTo(dc, big, big));
  HPEN wide = CreatePen(PS_SOLID, 100000, 0);
  HGDIOBJ old = SelectObject(dc, wide);
  EXPECT_TRUE(LineTo(dc, -big, big));
  SelectObject(dc, old);
  DeleteObject(wide);
  EXPECT_TRUE(StretchBlt(dc, -big, -big, big, big, src.dc(), 0, 0, 4, 4, SRCCOPY));
  // Now the source rectangle is the one out of range: it ends at 0, so none of it lies on the
  // source bitmap, and the call still has to succeed.
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 16, src.dc(), -big, -big, big, big, SRCCOPY));
  POINT pts[] = {{-big, -big}, {big, 0}, {0, big}};
  HRGN poly = CreatePolygonRgn(pts, 3, WINDING);
  EXPECT_TRUE(poly);
  EXPECT_NE(OffsetRgn(poly, big, big), ERROR);  // saturates at the end of the int range
  EXPECT_TRUE(FrameRgn(dc, poly, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), big, big));
  DeleteObject(poly);
  RECT r{big, big, big, big};
  EXPECT_TRUE(OffsetRect(&r, big, big));
  EXPECT_TRUE(InflateRect(&r, big, big));
  // With these origins a logical x maps to x + big + big, which is beyond the int range even for x
  // = 0. All drawing below goes through this mapping.
  SetViewportOrg(dc, big, big);
  SetWindowOrg(dc, -big, -big);
  EXPECT_TRUE(TextOut(dc, big, big, "x", 1));
  EXPECT_TRUE(BitBlt(dc, big, big, big, big, src.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dc, -big, -big, big, big, src.dc(), big, big, SRCCOPY));
  RECT huge{-big, -big, big, big};
  // From here on no results are compared; the calls only have to come to an end.
  DrawText(dc, "centred\nlines", -1, &huge, DT_CENTER | DT_WORDBREAK);
  DrawText(dc, "bottom", -1, &huge, DT_BOTTOM | DT_SINGLELINE | DT_RIGHT);
  DrawFocusRect(dc, &huge);
  FrameRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  OffsetViewportOrg(dc, big, big);
  OffsetWindowOrg(dc, -big, -big);
  RECT box;
  GetClipBox(dc, &box);
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 16, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(dib.data());
  // The header describes an ordinary 1 x 1 bitmap of 32 bits, which matches the four bytes of px,
  // so only the coordinates passed below are extreme.
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t px = 0;
  SetDIBitsToDevice(dc, big, -big, big, big, -big, big, 0, 1, &px, bi, DIB_RGB_COLORS);
  StretchDIBits(dc, -big, big, big, -big, big, -big, -big, big, &px, bi, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace
}  // namespace kv::test
