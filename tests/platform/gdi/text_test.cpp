// Fonts and text: metrics, extents, alignment and DrawText layout. No glyph pixels are pinned.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testsupport/gdi_seam.h"
#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Checks font metrics, text extents, alignment, DrawText layout and the recording of draw calls.
// Expected positions are derived from measured extents and metrics rather than from fixed glyph
// shapes, and Ink reduces a canvas to the box of pixels that differ from its background. Measuring
// uses whatever font is selected, so each test selects its font before calling Extent. Created
// fonts are selected out of the DC before they are deleted.
HFONT Font(int height, const char* face = "MS Sans Serif", int weight = FW_NORMAL) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, face);
}

// The length excludes the terminator, and the size comes back in logical units of the DC's current
// mapping.
SIZE Extent(HDC dc, const char* s) {
  SIZE sz{};
  GetTextExtentPoint(dc, s, static_cast<int>(std::strlen(s)), &sz);
  return sz;
}

TEST(Fonts, HeightsFollowTheSignOfLfHeight) {
  Canvas cv(10, 10);
  // Each height is tried with both signs, because the same number means the whole cell when
  // positive and the cell less internal leading when negative.
  for (int h : {8, 13, 16, 24, 40}) {
    HFONT cell = Font(h), chr = Font(-h);
    TEXTMETRIC tm{};
    HGDIOBJ old = SelectObject(cv.dc(), cell);
    ASSERT_TRUE(GetTextMetrics(cv.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, h);  // positive: the cell height
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    SelectObject(cv.dc(), chr);
    GetTextMetrics(cv.dc(), &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, h);  // negative: the character height
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set for variable pitch, as on the platform
    SelectObject(cv.dc(), old);
    DeleteObject(cell);
    DeleteObject(chr);
  }
}

TEST(Fonts, StockFontsAndFaces) {
  Canvas cv(10, 10);
  TEXTMETRIC tm{};
  SelectObject(cv.dc(), GetStockObject(ANSI_VAR_FONT));
  GetTextMetrics(cv.dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 13);
  SelectObject(cv.dc(), GetStockObject(SYSTEM_FONT));
  GetTextMetrics(cv.dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  char face[LF_FACESIZE];
  // The returned length is the six letters of the name, without the terminator.
  EXPECT_EQ(GetTextFace(cv.dc(), sizeof face, face), 6);
  EXPECT_STREQ(face, "System");
  SelectObject(cv.dc(), GetStockObject(ANSI_FIXED_FONT));
  GetTextMetrics(cv.dc(), &tm);
  // Despite its name, a clear TMPF_FIXED_PITCH bit means the font is fixed pitch.
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(Extent(cv.dc(), "iiii").cx, Extent(cv.dc(), "WWWW").cx);  // fixed pitch
  LOGFONT lf{};
  EXPECT_EQ(GetObject(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  // A face name longer than the record's field is refused, not cut short.
  EXPECT_EQ(Font(12, "A face name much longer than thirty-one characters"), nullptr);
}

TEST(Text, ExtentsGrowWithLengthAndHeight) {
  Canvas cv(10, 10);
  HFONT small = Font(12), big = Font(24);
  HGDIOBJ old = SelectObject(cv.dc(), small);
  SIZE a = Extent(cv.dc(), "Frame"), b = Extent(cv.dc(), "Frame 12345");
  EXPECT_GT(b.cx, a.cx);
  EXPECT_EQ(a.cy, 12);
  EXPECT_EQ(Extent(cv.dc(), "").cx, 0);
  // The packed form carries the width in the low word and the height in the high word.
  DWORD packed = GetTextExtent(cv.dc(), "Frame", 5);
  EXPECT_EQ(LOWORD(packed), a.cx);
  EXPECT_EQ(HIWORD(packed), a.cy);
  SelectObject(cv.dc(), big);
  SIZE c = Extent(cv.dc(), "Frame");
  EXPECT_GT(c.cx, a.cx);
  EXPECT_EQ(c.cy, 24);
  // Extents are in logical units.
  SetMapMode(cv.dc(), MM_ANISOTROPIC);
  // Two logical units now make one pixel, so the selected 24-unit font is 12 pixels high on the
  // device and must be converted back when measured.
  SetWindowExt(cv.dc(), 2, 2);
  SetViewportExt(cv.dc(), 1, 1);
  EXPECT_EQ(Extent(cv.dc(), "Frame").cy, 24);  // a 12-pixel font reported as 24 units
  SelectObject(cv.dc(), old);
  DeleteObject(small);
  DeleteObject(big);
}

// The bounding box of changed pixels.
RECT Ink(const Canvas& cv, uint32_t background) {
  // The box starts inside out so that the first changed pixel sets all four sides. If nothing
  // changed it is returned that way, with left greater than right.
  RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto [x, y] : Changed(cv, background)) {
    r.left = std::min<LONG>(r.left, x);
    r.top = std::min<LONG>(r.top, y);
    // Adding one makes right and bottom exclusive, as in any RECT, so they compare directly with x
    // + width.
    r.right = std::max<LONG>(r.right, x + 1);
    r.bottom = std::max<LONG>(r.bottom, y + 1);
  }
  return r;
}

TEST(Text, TextOutDrawsInsideItsCellByAlignment) {
  Canvas cv(200, 60);
  HFONT f = Font(20);
  SelectObject(cv.dc(), f);
  SIZE sz = Extent(cv.dc(), "Hello");
  TEXTMETRIC tm;
  GetTextMetrics(cv.dc(), &tm);
  struct Case {
    UINT align;
    RECT cell;
  };
  const int x = 100, y = 30;
  // Each cell is worked out from the reference point (100, 30). The centred case adds the full
  // width to the rounded left edge, so an odd width keeps its size: 41 would run from 80 to 121.
  for (Case c :
       {Case{TA_LEFT | TA_TOP, {x, y, x + sz.cx, y + sz.cy}}, Case{TA_RIGHT | TA_TOP, {x - sz.cx, y, x, y + sz.cy}},
        Case{TA_CENTER | TA_BASELINE, {x - sz.cx / 2, y - tm.tmAscent, x - sz.cx / 2 + sz.cx, y + tm.tmDescent}},
        Case{TA_LEFT | TA_BOTTOM, {x, y - sz.cy, x + sz.cx, y}}}) {
    cv.Fill(0x00FF00);
    SetTextAlign(cv.dc(), c.align);
    // The default white background and black text both differ from the green fill, so every pixel
    // of the cell counts as changed.
    SetBkMode(cv.dc(), OPAQUE);
    TextOut(cv.dc(), x, y, "Hello", 5);
    RECT ink = Ink(cv, 0x00FF00);  // opaque: the whole cell in the background colour
    EXPECT_EQ(ink.left, c.cell.left) << c.align;
    EXPECT_EQ(ink.top, c.cell.top) << c.align;
    EXPECT_EQ(ink.right, c.cell.right) << c.align;
    EXPECT_EQ(ink.bottom, c.cell.bottom) << c.align;
    // Transparent: only glyph pixels, in the text colour, inside the cell.
    cv.Fill(0x00FF00);
    SetBkMode(cv.dc(), TRANSPARENT);
    SetTextColor(cv.dc(), RGB(255, 0, 0));
    TextOut(cv.dc(), x, y, "Hello", 5);
    auto px = Changed(cv, 0x00FF00);
    EXPECT_FALSE(px.empty());
    for (auto [px_x, px_y] : px) {
      // Canvas values are 0x00RRGGBB while RGB() puts red in the low byte, so red text reads back
      // as 0xFF0000. Exact equality also rules out blended edge pixels.
      EXPECT_EQ(cv.At(px_x, px_y), 0xFF0000u);
      // Glyphs may overhang the cell by up to two pixels at the sides but not above or below.
      EXPECT_TRUE(px_x >= c.cell.left - 2 && px_x < c.cell.right + 2 && px_y >= c.cell.top && px_y < c.cell.bottom);
    }
    SetTextColor(cv.dc(), 0);
  }
  // With TA_UPDATECP the text starts at the current position, not at the coordinates passed, and
  // moves that position on by the width: 10 + sz.cx.
  SetTextAlign(cv.dc(), TA_UPDATECP);
  MoveTo(cv.dc(), 10, 10);
  TextOut(cv.dc(), 0, 0, "Hello", 5);
  POINT cp;
  GetCurrentPositionEx(cv.dc(), &cp);
  EXPECT_EQ(cp.x, 10 + sz.cx);
  SelectObject(cv.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, ExtTextOutOpaqueAndClipped) {
  Canvas cv(100, 40);
  cv.Fill(0);
  SetBkColor(cv.dc(), RGB(0, 0, 255));
  RECT r{10, 10, 30, 30};
  // ETO_OPAQUE fills the rectangle and ETO_CLIPPED confines the text to it. Without clipping, the
  // long string's opaque cell would carry the ink past x = 30.
  ExtTextOut(cv.dc(), 12, 12, ETO_OPAQUE | ETO_CLIPPED, &r, "Wide text running far", 21, nullptr);
  // The black glyphs match the cleared canvas and do not count. The text starts two pixels in, so
  // the blue margin along the top and left still reaches all four edges of the box.
  RECT ink = Ink(cv, 0);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 30);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_EQ(cv.At(10, 10), 0x0000FFu);
  EXPECT_TRUE(ExtTextOut(cv.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));  // a plain fill
}

TEST(DrawText, LayoutFlags) {
  Canvas cv(300, 100);
  HFONT f = Font(16);
  SelectObject(cv.dc(), f);
  SIZE sz = Extent(cv.dc(), "Stamp");
  RECT box{0, 0, 300, 100};
  // DT_CALCRECT measures without drawing.
  cv.Fill(0);
  RECT calc = box;
  // The return value is the text height, and calc shrinks to fit the text.
  EXPECT_EQ(DrawText(cv.dc(), "Stamp", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 16);
  EXPECT_EQ(calc.right, sz.cx);
  EXPECT_EQ(calc.bottom, 16);
  EXPECT_TRUE(Changed(cv, 0).empty());
  // Centred at the bottom: the opaque cell sits there.
  SetBkColor(cv.dc(), RGB(255, 255, 255));
  // A count of -1 means the string is null-terminated. With a 16-pixel line at the bottom of 100,
  // the cell starts at 84.
  DrawText(cv.dc(), "Stamp", -1, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  RECT ink = Ink(cv, 0);
  EXPECT_EQ(ink.left, (300 - sz.cx) / 2);
  EXPECT_EQ(ink.bottom, 100);
  EXPECT_EQ(ink.top, 84);
  // Word breaks: more lines in a narrow box; explicit line breaks count too.
  RECT narrow{0, 0, Extent(cv.dc(), "Stamp Stamp").cx, 100};
  // The box is exactly as wide as two words with their space, so four words make two lines: 2 * 16
  // = 32.
  EXPECT_EQ(DrawText(cv.dc(), "Stamp Stamp Stamp Stamp", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 32);
  // DT_CALCRECT may have rewritten the rectangle, so the width is set again. Two words without
  // room for the space between them fit only one per line, giving 4 * 16 = 64.
  narrow.right = sz.cx * 2;
  EXPECT_EQ(DrawText(cv.dc(), "Stamp Stamp Stamp Stamp", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 64);
  RECT wide{0, 0, 300, 100};
  // "\n" and "\r\n" each count as one break, so there are three lines: 3 * 16 = 48.
  EXPECT_EQ(DrawText(cv.dc(), "one\ntwo\r\nthree", -1, &wide, DT_CALCRECT), 48);
  // '&' prefixes: "&&" shows one ampersand, "&x" is not drawn as a character.
  RECT p1{0, 0, 300, 100}, p2 = p1, p3 = p1;
  DrawText(cv.dc(), "&File", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
  DrawText(cv.dc(), "File", -1, &p2, DT_CALCRECT | DT_SINGLELINE);
  // DT_NOPREFIX measures the ampersand as an ordinary character, which makes this rectangle wider
  // than the other two.
  DrawText(cv.dc(), "&File", -1, &p3, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(p1.right, p2.right);
  EXPECT_GT(p3.right, p2.right);
  // Tabs expand to stops of eight average characters.
  RECT t{0, 0, 300, 100};
  TEXTMETRIC tm;
  GetTextMetrics(cv.dc(), &tm);
  // The tab moves to the first stop and the x adds its own width after it, so the stop is a lower
  // bound.
  DrawText(cv.dc(), "\tx", -1, &t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_GE(t.right, 8 * tm.tmAveCharWidth);
  SelectObject(cv.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Recording, LogsTextAndBlitsInOrderWhileDrawing) {
  RecordingDC rec(100, 50);
  Canvas src(10, 10);
  PatBlt(rec.hdc(), 0, 0, 100, 50, WHITENESS);
  TextOut(rec.hdc(), 5, 6, "<3 : 15>", 8);
  RECT r{0, 0, 100, 50};
  DrawText(rec.hdc(), "Frame 7", -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  BitBlt(rec.hdc(), 1, 2, 3, 4, src.dc(), 5, 6, SRCCOPY);
  StretchBlt(rec.hdc(), 0, 0, 50, 40, src.dc(), 0, 0, 10, 10, SRCCOPY);
  auto all = rec.Records();
  ASSERT_EQ(all.size(), 5u);  // DrawText is one record, not its inner text calls
  EXPECT_EQ(all[0].call, DrawCall::PatBlt);
  EXPECT_EQ(all[0].rop, static_cast<DWORD>(WHITENESS));
  EXPECT_EQ(all[1].call, DrawCall::TextOut);
  EXPECT_EQ(all[1].text, "<3 : 15>");
  EXPECT_EQ(all[1].pos.x, 5);
  EXPECT_EQ(all[1].pos.y, 6);
  EXPECT_EQ(all[2].call, DrawCall::DrawText);
  EXPECT_EQ(all[2].text, "Frame 7");
  EXPECT_EQ(all[2].flags, static_cast<UINT>(DT_CENTER | DT_BOTTOM | DT_SINGLELINE));
  EXPECT_EQ(all[2].rect.right, 100);
  EXPECT_EQ(all[3].call, DrawCall::BitBlt);
  EXPECT_EQ(all[3].dst.left, 1);
  // Records hold edges rather than sizes: y = 2 plus height 4 gives bottom 6.
  EXPECT_EQ(all[3].dst.bottom, 6);
  EXPECT_EQ(all[3].src.left, 5);
  // The log keeps handles as 32-bit values, so the expected handle is narrowed the same way before
  // comparing.
  EXPECT_EQ(all[3].srcDC, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(src.dc())));
  EXPECT_EQ(all[4].call, DrawCall::StretchBlt);
  EXPECT_EQ(all[4].dst.right, 50);
  EXPECT_EQ(all[4].src.right, 10);
  EXPECT_EQ(rec.Texts().size(), 2u);
  // PatBlt counts as a blit alongside BitBlt and StretchBlt.
  EXPECT_EQ(rec.Blits().size(), 3u);
  // It also drew.
  EXPECT_NE(GetPixel(rec.hdc(), 50, 10), CLR_INVALID);
  // The log of every DC sees DCs the code under test made itself.
  ScopedDrawLog every;
  Canvas other(20, 20);
  TextOut(other.dc(), 1, 1, "ruler", 5);
  // The log starts at its declaration, so the text drawn earlier through rec is not in it.
  ASSERT_EQ(every.Texts().size(), 1u);
  EXPECT_EQ(every.Texts()[0].hdc, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other.dc())));
}

}  // namespace
}  // namespace kv::test
