// Mapping modes: the arithmetic of origins and extents and what lands on the surface.
#include <gtest/gtest.h>

#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

TEST(Mapping, TextModeShiftsByTheOrigins) {
  Canvas cv(20, 20);
  EXPECT_EQ(GetMapMode(cv.dc()), MM_TEXT);
  EXPECT_EQ(SetViewportOrg(cv.dc(), 5, 6), static_cast<DWORD>(MAKELONG(0, 0)));
  SetWindowOrg(cv.dc(), 1, 1);
  POINT p{0, 0};
  LPtoDP(cv.dc(), &p, 1);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 5);
  DPtoLP(cv.dc(), &p, 1);
  EXPECT_EQ(p.x, 0);
  // Extents are ignored in MM_TEXT.
  EXPECT_EQ(SetWindowExt(cv.dc(), 100, 100), static_cast<DWORD>(MAKELONG(1, 1)));
  EXPECT_EQ(GetWindowExt(cv.dc()), static_cast<DWORD>(MAKELONG(1, 1)));
  // A viewport shift moves drawing: CMMemDC's trick of drawing target coordinates into a bitmap.
  cv.Fill(0);
  SetWindowOrg(cv.dc(), 0, 0);
  SetViewportOrg(cv.dc(), -10, -10);
  PatBlt(cv.dc(), 10, 10, 2, 2, WHITENESS);
  EXPECT_EQ(cv.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(cv.At(2, 2), 0u);
  DWORD old = SetViewportOrg(cv.dc(), 0, 0);
  EXPECT_EQ(static_cast<SHORT>(LOWORD(old)), -10);
  EXPECT_EQ(static_cast<SHORT>(HIWORD(old)), -10);
}

TEST(Mapping, AnisotropicScalesWithRounding) {
  Canvas cv(300, 150);
  EXPECT_EQ(SetMapMode(cv.dc(), MM_ANISOTROPIC), MM_TEXT);
  SetWindowOrg(cv.dc(), 0, 0);
  SetWindowExt(cv.dc(), 3000, 3000);
  SetViewportExt(cv.dc(), 300, 150);
  SIZE ext;
  GetWindowExtEx(cv.dc(), &ext);
  EXPECT_EQ(ext.cx, 3000);
  EXPECT_EQ(ext.cy, 3000);
  struct Case {
    POINT lp, dp;
  };
  for (Case c : {Case{{0, 0}, {0, 0}}, Case{{3000, 3000}, {300, 150}}, Case{{15, 10}, {2, 1}}, Case{{14, 9}, {1, 0}},
                 Case{{-15, -30}, {-2, -2}}, Case{{1500, 1000}, {150, 50}}}) {
    POINT p = c.lp;
    LPtoDP(cv.dc(), &p, 1);
    EXPECT_EQ(p.x, c.dp.x) << c.lp.x;
    EXPECT_EQ(p.y, c.dp.y) << c.lp.y;
  }
  POINT d{150, 75};
  DPtoLP(cv.dc(), &d, 1);
  EXPECT_EQ(d.x, 1500);
  EXPECT_EQ(d.y, 1500);
  // Drawing lands scaled: the logical rectangle covers a quarter of the bitmap.
  cv.Fill(0);
  RECT r{0, 0, 1500, 1500};
  FillRect(cv.dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(Changed(cv, 0).size(), 150u * 75u);
  // SaveDC and RestoreDC keep the whole mapping.
  int level = SaveDC(cv.dc());
  SetMapMode(cv.dc(), MM_TEXT);
  RestoreDC(cv.dc(), level);
  EXPECT_EQ(GetMapMode(cv.dc()), MM_ANISOTROPIC);
  EXPECT_EQ(GetViewportExt(cv.dc()), static_cast<DWORD>(MAKELONG(300, 150)));
}

TEST(Mapping, IsotropicKeepsUnitsSquare) {
  Canvas cv(10, 10);
  SetMapMode(cv.dc(), MM_ISOTROPIC);
  SetWindowExt(cv.dc(), 1000, 1000);
  SetViewportExt(cv.dc(), 400, 200);
  SIZE v;
  GetViewportExtEx(cv.dc(), &v);
  EXPECT_EQ(v.cx, 200);
  EXPECT_EQ(v.cy, 200);
  EXPECT_FALSE(SetWindowExtEx(cv.dc(), 0, 10, nullptr));
}

TEST(Mapping, MetricModeHasYUp) {
  Canvas cv(10, 10);
  SetMapMode(cv.dc(), MM_LOMETRIC);
  POINT p{254, 254};  // one inch right, one inch up
  LPtoDP(cv.dc(), &p, 1);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, -96);
}

}  // namespace
}  // namespace kv::test
