// Regions against a per-pixel model, and the rectangle helpers.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "platform/gdi/gdi.h"

namespace kv::test {
namespace {

constexpr int N = 32;  // model grid: [-4, 28) in both directions, beyond every test region
using Grid = std::vector<bool>;

Grid Model(HRGN r) {
  Grid g(N * N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) g[y * N + x] = PtInRegion(r, x - 4, y - 4);
  return g;
}

HRGN RandomRegion(std::mt19937& rng) {
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    int x = static_cast<int>(rng() % 16) - 2, y = static_cast<int>(rng() % 16) - 2;
    HRGN part = CreateRectRgn(x, y, x + 1 + static_cast<int>(rng() % 8), y + 1 + static_cast<int>(rng() % 8));
    CombineRgn(r, r, part, (rng() % 3) ? RGN_OR : RGN_XOR);
    DeleteObject(part);
  }
  return r;
}

TEST(Regions, CombineMatchesThePixelModel) {
  std::mt19937 rng(7);
  const std::pair<int, std::function<bool(bool, bool)>> ops[] = {{RGN_AND, [](bool a, bool b) { return a && b; }},
                                                                 {RGN_OR, [](bool a, bool b) { return a || b; }},
                                                                 {RGN_XOR, [](bool a, bool b) { return a != b; }},
                                                                 {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
                                                                 {RGN_COPY, [](bool a, bool) { return a; }}};
  for (int trial = 0; trial < 40; ++trial) {
    HRGN a = RandomRegion(rng), b = RandomRegion(rng), out = CreateRectRgn(0, 0, 0, 0);
    Grid ga = Model(a), gb = Model(b);
    for (const auto& [mode, f] : ops) {
      int type = CombineRgn(out, a, b, mode);
      Grid got = Model(out);
      bool any = false;
      for (int i = 0; i < N * N; ++i) {
        ASSERT_EQ(got[i], f(ga[i], gb[i])) << "mode " << mode << " trial " << trial << " pixel " << i;
        any |= got[i];
      }
      EXPECT_EQ(type == NULLREGION, !any);
      // The band form is canonical: a region rebuilt by union of its pixels compares equal.
      HRGN rebuilt = CreateRectRgn(0, 0, 0, 0);
      for (int i = 0; i < N * N; ++i)
        if (got[i]) {
          HRGN px = CreateRectRgn(i % N - 4, i / N - 4, i % N - 3, i / N - 3);
          CombineRgn(rebuilt, rebuilt, px, RGN_OR);
          DeleteObject(px);
        }
      EXPECT_TRUE(EqualRgn(out, rebuilt)) << "mode " << mode;
      DeleteObject(rebuilt);
    }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
}

TEST(Regions, QueriesAndEdits) {
  HRGN r = CreateRectRgn(10, 20, 2, 5);  // corners in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_TRUE(PtInRegion(r, 2, 5));
  EXPECT_FALSE(PtInRegion(r, 10, 5));  // right edge exclusive
  RECT touch{10, 0, 12, 30}, cross{9, 19, 12, 30};
  EXPECT_FALSE(RectInRegion(r, &touch));
  EXPECT_TRUE(RectInRegion(r, &cross));
  EXPECT_EQ(OffsetRgn(r, -2, -5), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 0));
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
}

TEST(Regions, PolygonFillModes) {
  // Two overlapping squares drawn as one outline going the same way round: the overlap is a hole
  // with ALTERNATE and filled with WINDING.
  POINT pts[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}};
  HRGN alt = CreatePolygonRgn(pts, 10, ALTERNATE), wind = CreatePolygonRgn(pts, 10, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 4, 4));
  EXPECT_TRUE(PtInRegion(wind, 4, 4));
  EXPECT_TRUE(PtInRegion(alt, 1, 1));
  EXPECT_TRUE(PtInRegion(alt, 8, 8));
  EXPECT_FALSE(PtInRegion(alt, 9, 8));
  // A rectangle as a polygon is the rectangle.
  POINT sq[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  HRGN p = CreatePolygonRgn(sq, 4, ALTERNATE), r = CreateRectRgn(1, 1, 5, 4);
  EXPECT_TRUE(EqualRgn(p, r));
  EXPECT_EQ(CreatePolygonRgn(sq, 4, 3), nullptr);
  for (HRGN h : {alt, wind, p, r}) DeleteObject(h);
}

TEST(Rects, Helpers) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, e{3, 3, 3, 8}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_TRUE(EqualRect(&out, std::array<RECT, 1>{RECT{5, 5, 10, 10}}.data()));
  RECT far{20, 20, 30, 30};
  EXPECT_FALSE(IntersectRect(&out, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &a, &e));  // an empty rectangle adds nothing
  EXPECT_EQ(out.right, 10);
  EXPECT_EQ(out.left, 0);
  EXPECT_TRUE(UnionRect(&out, &e, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_FALSE(UnionRect(&out, &e, &e));
  RECT left{0, 0, 4, 10};
  EXPECT_TRUE(SubtractRect(&out, &a, &left));
  EXPECT_EQ(out.left, 4);
  EXPECT_TRUE(SubtractRect(&out, &a, &b));  // b covers no whole side: a stays
  EXPECT_TRUE(EqualRect(&out, &a));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_FALSE(PtInRect(&a, POINT{5, 10}));
  RECT r;
  SetRect(&r, 1, 2, 3, 4);
  OffsetRect(&r, 10, 20);
  InflateRect(&r, 1, -1);
  EXPECT_TRUE(EqualRect(&r, std::array<RECT, 1>{RECT{10, 23, 14, 23}}.data()));
  EXPECT_TRUE(IsRectEmpty(&r));
  CopyRect(&r, &b);
  EXPECT_TRUE(EqualRect(&r, &b));
  SetRectEmpty(&r);
  EXPECT_TRUE(IsRectEmpty(&r));
  // A rectangle turned inside out (negative size) is empty, and so is its intersection.
  RECT neg{10, 10, 0, 0};
  EXPECT_TRUE(IsRectEmpty(&neg));
  EXPECT_FALSE(IntersectRect(&out, &neg, &a));
}

}  // namespace
}  // namespace kv::test
