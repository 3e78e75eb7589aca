// Lines, shapes and fills: end pixels, inversion round trips, brushes and clipping.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Draws lines, shapes, patterns and blits on a Canvas and checks which pixels come out. Many tests
// fill the canvas with one colour, draw, and ask Changed what differs, while the round-trip tests
// compare the raw bytes before and after. Where one rule applies to several calls, the calls are
// kept as a list of lambdas and a single loop checks them all. Pens and brushes made by a test are
// taken out of the DC before they are deleted, because a selected object cannot be deleted.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// Changed lists pixels row by row, while the cases below list them in drawing order; as sets the
// two can be compared.
std::set<std::pair<int, int>> Set(std::vector<std::pair<int, int>> v) { return {v.begin(), v.end()}; }

TEST(Lines, LineToLeavesOutItsLastPixel) {
  struct Case {
    POINT a, b;
    std::set<std::pair<int, int>> pixels;
  };
  // The start point is drawn and the end point is not, whichever way the line runs: from (5, 2) to
  // (1, 2) the columns are 5, 4, 3 and 2. When both points are the same, nothing is left to draw.
  const Case cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{3, 3}, {3, 3}, {}},  // a column whose minimum equals its maximum draws nothing
  };
  for (const Case& c : cases) {
    Canvas cv(8, 8);
    cv.Fill(kWhite);
    MoveTo(cv.dc(), c.a.x, c.a.y);
    EXPECT_TRUE(LineTo(cv.dc(), c.b.x, c.b.y));
    EXPECT_EQ(Set(Changed(cv, kWhite)), c.pixels) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    // Changed only tells that a pixel is no longer white; this ties it to the black of the default
    // pen.
    for (auto [x, y] : c.pixels) EXPECT_EQ(cv.At(x, y), kBlack);
  }
}

TEST(Lines, MoveToReturnsThePackedOldPositionAndLineToMovesIt) {
  Canvas cv(4, 4);
  EXPECT_EQ(MoveTo(cv.dc(), 3, 2), static_cast<DWORD>(MAKELONG(0, 0)));
  // The current position becomes the given end point even though x = -7 lies off the canvas.
  LineTo(cv.dc(), -7, 1);
  DWORD pos = MoveTo(cv.dc(), 0, 0);
  // Each half of the result has 16 bits, so -7 is stored as 0xFFF9 and needs the cast to SHORT to
  // become negative again.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(pos)), -7);
  EXPECT_EQ(HIWORD(pos), 1);
  POINT p;
  EXPECT_TRUE(GetCurrentPositionEx(cv.dc(), &p));
  EXPECT_EQ(p.x, 0);
}

TEST(Lines, BresenhamStepsAreEvenAndConnected) {
  // A shallow line steps down once per (dx / dy) columns and covers each column once.
  Canvas cv(20, 6);
  cv.Fill(kWhite);
  MoveTo(cv.dc(), 0, 0);
  LineTo(cv.dc(), 16, 4);
  auto px = Changed(cv, kWhite);
  // Columns 0 to 15 are drawn, as 16 is the end point. Sixteen pixels in sixteen different
  // columns, checked further down, mean exactly one in each column.
  ASSERT_EQ(px.size(), 16u);
  std::set<int> columns;
  int lastY = 0;
  // Changed lists the rows from the top, so a jump of more than one between neighbours would mean
  // that the line skipped a row.
  for (auto [x, y] : px) {
    columns.insert(x);
    EXPECT_LE(std::abs(y - lastY), 1);
    lastY = y;
  }
  EXPECT_EQ(columns.size(), 16u);
  EXPECT_EQ(cv.At(0, 0), kBlack);
  // In column 15 the exact height is 15 * 4 / 16 = 3.75, which rounds to row 4.
  EXPECT_EQ(cv.At(15, 4), kBlack);  // the last drawn pixel sits on the final row
}

TEST(Lines, StyledAndNullPens) {
  Canvas cv(40, 3);
  cv.Fill(kWhite);
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(cv.dc(), dot);
  SetBkMode(cv.dc(), TRANSPARENT);
  MoveTo(cv.dc(), 0, 0);
  LineTo(cv.dc(), 40, 0);
  // Has to be counted before the next row is drawn, because Changed looks at the whole canvas. The
  // bounds require both dots and gaps among the 40 pixels without fixing the dash lengths.
  size_t drawn = Changed(cv, kWhite).size();
  EXPECT_GT(drawn, 10u);
  EXPECT_LT(drawn, 30u);  // gaps stay
  SetBkMode(cv.dc(), OPAQUE);
  SetBkColor(cv.dc(), RGB(255, 0, 0));
  MoveTo(cv.dc(), 0, 1);
  LineTo(cv.dc(), 40, 1);
  for (int x = 0; x < 40; ++x) EXPECT_TRUE(cv.At(x, 1) == kBlack || cv.At(x, 1) == 0xFF0000);  // gaps in bk colour
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  MoveTo(cv.dc(), 0, 2);
  LineTo(cv.dc(), 40, 2);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(cv.At(x, 2), kWhite);
  SelectObject(cv.dc(), old);
  DeleteObject(dot);
}

TEST(Lines, WidePenIsCentredAndXorSafe) {
  Canvas cv(20, 20);
  cv.Fill(kWhite);
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(cv.dc(), wide);
  MoveTo(cv.dc(), 5, 10);
  LineTo(cv.dc(), 15, 10);
  // Five rows centred on row 10 are rows 8 to 12, so row 14 is clear of the line.
  EXPECT_EQ(cv.At(10, 8), kBlack);
  EXPECT_EQ(cv.At(10, 12), kBlack);
  EXPECT_EQ(cv.At(10, 14), kWhite);
  // XOR with a wide polyline touches every pixel once: twice restores the surface.
  auto before = cv.Bytes();
  SetROP2(cv.dc(), R2_XORPEN);
  // Selecting a stock pen takes the wide one out of the DC, so that it can be deleted and its
  // variable used for the next pen.
  SelectObject(cv.dc(), GetStockObject(WHITE_PEN));
  DeleteObject(wide);
  wide = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
  SelectObject(cv.dc(), wide);
  // The path returns to its first point, so the wide segments meet and overlap at the corners, and
  // the second call has to undo those places as well.
  POINT path[] = {{2, 2}, {17, 3}, {9, 17}, {2, 2}};
  Polyline(cv.dc(), path, 4);
  EXPECT_NE(cv.Bytes(), before);
  Polyline(cv.dc(), path, 4);
  EXPECT_EQ(cv.Bytes(), before);
  SelectObject(cv.dc(), old);
  DeleteObject(wide);
}

// Each call twice leaves the surface byte-identical, on true-colour and palette bitmaps.
class XorRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(XorRoundTrip, DrawTwiceRestores) {
  Canvas cv(40, 30, GetParam());
  std::vector<uint32_t> px;
  // The product wraps modulo 2^32, which is defined for unsigned values and gives a varied but
  // repeatable background. The mask keeps it to the 256 indices of an 8-bit canvas, or clears the
  // unused top byte at 32 bits.
  for (int i = 0; i < 40 * 30; ++i)
    px.push_back(static_cast<uint32_t>(i * 2654435761u) & (GetParam() == 8 ? 0xFF : 0xFFFFFF));
  cv.SetPixels(px);
  const auto before = cv.Bytes();
  // The platform's 8 x 8 checkerboard: word-aligned rows 0xAA, 0x55.
  const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP check = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(check);
  HRGN tri;
  POINT pts[] = {{5, 5}, {35, 8}, {12, 27}};
  tri = CreatePolygonRgn(pts, 3, ALTERNATE);
  HDC dc = cv.dc();
  // Each entry puts back the brush or drawing mode it changes, and each line sets its own start
  // point, so the second run of an entry draws exactly what the first one did.
  const std::vector<std::function<void()>> draws = {
      [&] {
        UnrealizeObject(brush);
        HGDIOBJ o = SelectObject(dc, brush);
        // PATINVERT XORs the brush into the surface. With the default black text and white
        // background colours, the 0 bits of the pattern leave a pixel alone and the 1 bits invert
        // it.
        PatBlt(dc, 3, 4, 20, 9, PATINVERT);
        SelectObject(dc, o);
      },
      [&] {
        RECT r{2, 2, 30, 20};
        InvertRect(dc, &r);
      },
      [&] { InvertRgn(dc, tri); },
      [&] {
        RECT r{4, 6, 33, 25};
        DrawFocusRect(dc, &r);
      },
      [&] {
        // R2_NOT inverts what is on the surface and ignores the colour of the pen.
        int old = SetROP2(dc, R2_NOT);
        MoveTo(dc, 1, 1);
        LineTo(dc, 38, 27);
        SetROP2(dc, old);
      },
      [&] {
        // The ruler marker: BLACK_PEN with R2_MERGEPENNOT is ~D.
        int old = SetROP2(dc, R2_MERGEPENNOT);
        // The mode combines pen and surface as P | ~D, and black makes P zero, so only the
        // inverted surface remains.
        MoveTo(dc, 10, 0);
        LineTo(dc, 10, 30);
        SetROP2(dc, old);
      },
      [&] {
        int old = SetROP2(dc, R2_NOT);
        // With the null brush only the outline is inverted and the interior is left alone.
        HGDIOBJ b = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 5, 5, 25, 15);
        SelectObject(dc, b);
        SetROP2(dc, old);
      },
      [&] { BitBlt(dc, 0, 0, 40, 30, nullptr, 0, 0, DSTINVERT); },
  };
  for (size_t i = 0; i < draws.size(); ++i) {
    draws[i]();
    // A call that draws nothing would also pass the check after the second run, so the first run
    // has to leave a mark.
    EXPECT_NE(cv.Bytes(), before) << "draw " << i << " changed nothing";
    draws[i]();
    EXPECT_EQ(cv.Bytes(), before) << "draw " << i << " twice";
  }
  DeleteObject(tri);
  DeleteObject(brush);
  DeleteObject(check);
}

INSTANTIATE_TEST_SUITE_P(Depths, XorRoundTrip, ::testing::Values(32, 8));

TEST(Patterns, MonoPatternMapsZeroToTextAndOneToBackground) {
  Canvas cv(8, 2);
  // In 0xF0 the four left pixels are 1 and the four right ones 0; 0x0F is the reverse. The canvas
  // is two rows high, so the other six rows of the pattern never show.
  const WORD rows[8] = {0xF0, 0x0F, 0, 0, 0, 0, 0, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(bits);
  SetTextColor(cv.dc(), RGB(255, 0, 0));
  SetBkColor(cv.dc(), RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(cv.dc(), brush);
  PatBlt(cv.dc(), 0, 0, 8, 2, PATCOPY);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(cv.At(x, 0), x < 4 ? 0x0000FFu : 0xFF0000u) << x;
    EXPECT_EQ(cv.At(x, 1), x < 4 ? 0xFF0000u : 0x0000FFu) << x;
  }
  // The brush origin shifts the pattern.
  SetBrushOrg(cv.dc(), 2, 0);
  PatBlt(cv.dc(), 0, 0, 8, 1, PATCOPY);
  // Shifted right by 2, the four background pixels start at x = 2. Column 1 now shows pattern
  // column 7, since 1 - 2 wraps round to 7, and that bit is 0, which means text colour.
  EXPECT_EQ(cv.At(2, 0), 0x0000FFu);
  EXPECT_EQ(cv.At(1, 0), 0xFF0000u);
  SelectObject(cv.dc(), old);
  DeleteObject(brush);
  DeleteObject(bits);
}

TEST(Patterns, HatchGapsTakeTheBackgroundOnlyWhenOpaque) {
  Canvas cv(16, 16);
  cv.Fill(0x123456);
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(cv.dc(), hatch);
  SetBkMode(cv.dc(), TRANSPARENT);
  PatBlt(cv.dc(), 0, 0, 16, 8, PATCOPY);
  SetBkMode(cv.dc(), OPAQUE);
  PatBlt(cv.dc(), 0, 8, 16, 8, PATCOPY);
  // The upper half was drawn transparent and the lower half opaque. Collecting the distinct
  // colours of each half tests the gaps without depending on where the hatch lines fall.
  std::set<uint32_t> top, bottom;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) (y < 8 ? top : bottom).insert(cv.At(x, y));
  EXPECT_EQ(top, (std::set<uint32_t>{0, 0x123456}));
  EXPECT_EQ(bottom, (std::set<uint32_t>{0, kWhite}));
  SelectObject(cv.dc(), old);
  DeleteObject(hatch);
}

TEST(Shapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas cv(10, 10);
  // Grey is neither the pen's nor the brush's colour, so outline, interior and untouched pixels
  // can be told apart.
  cv.Fill(0x808080);
  Rectangle(cv.dc(), 2, 2, 8, 7);  // defaults: BLACK_PEN, WHITE_BRUSH
  EXPECT_EQ(cv.At(2, 2), kBlack);
  EXPECT_EQ(cv.At(7, 6), kBlack);
  EXPECT_EQ(cv.At(8, 7), 0x808080u);  // right and bottom exclusive
  EXPECT_EQ(cv.At(3, 3), kWhite);
  EXPECT_EQ(cv.At(6, 5), kWhite);
  // A null pen fills one pixel less to the right and bottom.
  cv.Fill(0x808080);
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  Rectangle(cv.dc(), 2, 2, 8, 7);
  EXPECT_EQ(cv.At(2, 2), kWhite);
  EXPECT_EQ(cv.At(6, 5), kWhite);
  // Column 7 held the outline before; without a pen the fill stops at column 6.
  EXPECT_EQ(cv.At(7, 5), 0x808080u);
  SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
}

TEST(Shapes, FillFrameAndShapesStayInTheirRectangles) {
  Canvas cv(20, 20);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{3, 4, 15, 12};
  auto inside = [&](const std::vector<std::pair<int, int>>& px) {
    for (auto [x, y] : px)
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    return true;
  };
  cv.Fill(0);
  FillRect(cv.dc(), &r, red);
  // The rectangle has 15 - 3 = 12 columns and 12 - 4 = 8 rows, because its right and bottom edges
  // are exclusive.
  EXPECT_EQ(Changed(cv, 0).size(), 12u * 8u);
  cv.Fill(0);
  FrameRect(cv.dc(), &r, red);
  // The frame is one pixel wide: two rows of 12, and two columns of 6 between them so that no
  // corner is counted twice, 36 in all.
  EXPECT_EQ(Changed(cv, 0).size(), 2u * 12u + 2u * 6u);
  EXPECT_EQ(cv.At(3, 4), 0xFF0000u);
  EXPECT_EQ(cv.At(4, 5), 0u);
  cv.Fill(0);
  Ellipse(cv.dc(), r.left, r.top, r.right, r.bottom);
  auto e = Changed(cv, 0);
  EXPECT_TRUE(inside(e));
  EXPECT_EQ(cv.At(9, 8), kWhite);  // the middle is the brush
  EXPECT_EQ(cv.At(3, 4), 0u);      // corners stay
  cv.Fill(0);
  RoundRect(cv.dc(), r.left, r.top, r.right, r.bottom, 6, 6);
  EXPECT_TRUE(inside(Changed(cv, 0)));
  EXPECT_EQ(cv.At(3, 4), 0u);
  EXPECT_EQ(cv.At(3, 8), kBlack);
  DeleteObject(red);
}

TEST(Shapes, PolygonFillModes) {
  // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
  POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv(40, 40);
    cv.Fill(0);
    // Without a pen only the fill is drawn, so the pixels checked below depend on the fill mode
    // alone.
    SelectObject(cv.dc(), GetStockObject(NULL_PEN));
    SetPolyFillMode(cv.dc(), mode);
    Polygon(cv.dc(), star, 5);
    // The outline runs twice round the centre. A ray from there crosses it an even number of
    // times, which is outside for ALTERNATE, but the winding number is not zero, which is inside
    // for WINDING. The point (20, 8) is in the top arm, which is wound once and is inside for
    // both.
    EXPECT_EQ(cv.At(20, 20), mode == WINDING ? kWhite : 0u) << mode;
    EXPECT_EQ(cv.At(20, 8), kWhite);
    SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
  }
}

TEST(Pixels, SetPixelAndGetPixel) {
  Canvas cv(4, 4);
  EXPECT_EQ(SetPixel(cv.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(cv.dc(), 1, 2), RGB(10, 20, 30));
  // The components 10, 20 and 30 are 0x0A, 0x14 and 0x1E; the device value has red at the top,
  // where COLORREF has blue.
  EXPECT_EQ(cv.At(1, 2), 0x0A141Eu);
  // Column 4 is the first one outside a canvas 4 pixels wide, and points off the surface give
  // CLR_INVALID for reading and writing alike.
  EXPECT_EQ(GetPixel(cv.dc(), 4, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(cv.dc(), -1, 0, 0), CLR_INVALID);
}

// Clipping: a selected region (two rectangles) bounds blits, fills and lines.
TEST(Clipping, RegionClipBoundsEveryKindOfDrawing) {
  Canvas src(30, 20);
  src.Fill(0x00FF00);
  HRGN a = CreateRectRgn(2, 2, 10, 10);
  HRGN b = CreateRectRgn(15, 5, 25, 18);
  // CombineRgn writes into a region that must already exist, so an empty one is made for it to
  // replace.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(clip, a, b, RGN_OR);
  auto allowed = [&](int x, int y) { return PtInRegion(clip, x, y); };
  // The blits and fills ask for the full canvas and the ellipse reaches beyond it, so missing
  // clipping would show. Each entry takes the DC as an argument because the loop makes a new
  // canvas for every draw.
  const std::vector<std::function<void(HDC)>> draws = {
      [&](HDC dc) { BitBlt(dc, 0, 0, 30, 20, src.dc(), 0, 0, SRCCOPY); },
      [&](HDC dc) { StretchBlt(dc, 0, 0, 30, 20, src.dc(), 0, 0, 15, 10, SRCCOPY); },
      [&](HDC dc) { PatBlt(dc, 0, 0, 30, 20, BLACKNESS); },
      [&](HDC dc) {
        RECT r{0, 0, 30, 20};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      },
      [&](HDC dc) {
        for (int y = 0; y < 20; ++y) {
          MoveTo(dc, 0, y);
          LineTo(dc, 30, y);
        }
      },
      [&](HDC dc) { Ellipse(dc, -5, -5, 35, 25); },
      [&](HDC dc) { TextOut(dc, 0, 2, "WWWWWWWWWWWW", 12); },
  };
  for (size_t i = 0; i < draws.size(); ++i) {
    Canvas cv(30, 20);
    cv.Fill(0x808080);
    // Two separate rectangles cannot be described by one, hence COMPLEXREGION.
    EXPECT_EQ(SelectClipRgn(cv.dc(), clip), COMPLEXREGION);
    draws[i](cv.dc());
    auto px = Changed(cv, 0x808080);
    // The loop below passes on an empty list, so something must have been drawn inside the clip.
    EXPECT_FALSE(px.empty()) << "draw " << i;
    for (auto [x, y] : px) EXPECT_TRUE(allowed(x, y)) << "draw " << i << " at " << x << "," << y;
  }
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(clip);
}

TEST(Clipping, IntersectExcludeAndClipBox) {
  Canvas cv(20, 20);
  RECT box;
  // No clip has been set yet, so the box is the whole surface.
  EXPECT_EQ(GetClipBox(cv.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(IntersectClipRect(cv.dc(), 2, 3, 12, 13), SIMPLEREGION);
  // Cutting a hole into the middle makes the region complex but leaves its bounding box as it was.
  EXPECT_EQ(ExcludeClipRect(cv.dc(), 4, 5, 6, 7), COMPLEXREGION);
  EXPECT_EQ(GetClipBox(cv.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 12);
  EXPECT_EQ(box.bottom, 13);
  EXPECT_FALSE(PtVisible(cv.dc(), 5, 6));
  EXPECT_TRUE(PtVisible(cv.dc(), 3, 6));
  // Fill writes to the bitmap itself and not through the DC, so the clip does not hold it back as
  // it does the PatBlt after it.
  cv.Fill(0);
  PatBlt(cv.dc(), 0, 0, 20, 20, WHITENESS);
  // The clip is 10 x 10 with a 2 x 2 hole, so 96 pixels turn white.
  EXPECT_EQ(Changed(cv, 0).size(), 10u * 10u - 4u);
  // SaveDC keeps the clip; RestoreDC brings it back.
  int saved = SaveDC(cv.dc());
  // A null region removes the clip altogether, and the box is a plain rectangle again.
  SelectClipRgn(cv.dc(), nullptr);
  EXPECT_EQ(GetClipBox(cv.dc(), &box), SIMPLEREGION);
  EXPECT_TRUE(RestoreDC(cv.dc(), saved));
  EXPECT_EQ(GetClipBox(cv.dc(), &box), COMPLEXREGION);
  EXPECT_FALSE(RestoreDC(cv.dc(), saved));  // the level is gone
}

TEST(Blits, OverlappingCopyWithinOneSurface) {
  Canvas cv(10, 10);
  std::vector<uint32_t> px(100);
  for (int i = 0; i < 100; ++i) px[i] = static_cast<uint32_t>(i);
  cv.SetPixels(px);
  // Source rows 0 to 5 and destination rows 3 to 8 share rows 3 to 5, so a simple copy from the
  // top would read rows it had already overwritten. The check uses px, which still holds the
  // values from before the blit.
  BitBlt(cv.dc(), 2, 3, 6, 6, cv.dc(), 0, 0, SRCCOPY);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(cv.At(x + 2, y + 3), px[static_cast<size_t>(y) * 10 + x]);
}

TEST(Blits, SourceOffsetsAndSaveRestoreStrips) {
  Canvas win(50, 20), strip(4, 20);
  std::vector<uint32_t> px(50 * 20);
  // The largest value is 999 * 77 = 76923, so the mask changes nothing, all 1000 pixels differ,
  // and a copy from a wrong offset would show.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 77) & 0xFFFFFF;
  win.SetPixels(px);
  const auto before = win.Bytes();
  BitBlt(strip.dc(), 0, 0, 4, 20, win.dc(), 23, 0, SRCCOPY);  // save
  // Column 23 of the window becomes column 0 of the strip, while the row stays the same.
  EXPECT_EQ(strip.At(0, 5), px[5 * 50 + 23]);
  PatBlt(win.dc(), 23, 0, 4, 20, BLACKNESS);                  // draw over it
  BitBlt(win.dc(), 23, 0, 4, 20, strip.dc(), 0, 0, SRCCOPY);  // restore
  EXPECT_EQ(win.Bytes(), before);
}

}  // namespace
}  // namespace kv::test
