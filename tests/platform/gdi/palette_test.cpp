// Palettes on the 8-bit palette device and on true colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/testsupport/screen_seam.h"
#include "tests/platform/gdi/canvas.h"

namespace kv::test {
namespace {

// Checks palette handling through the GDI calls, on a display set to 8 bits and on a true-colour
// one. LogPal turns a list of entries into the block CreatePalette expects, and the device tests
// select the result into a DC, realize it and read back system entries or pixels. In the 8-bit
// tests the ScopedScreen is declared ahead of the ScreenDC, so the DC is created under it and
// deleted before it ends. A palette is selected out of its DCs before it is deleted.
struct LogPal {
  std::vector<uint8_t> mem;
  // LOGPALETTE already contains one entry, so the buffer is one entry larger than the data needs:
  // three entries get 8 + 12 = 20 bytes and use 16. The count is stored as a WORD, so a list must
  // stay within 65535 entries.
  explicit LogPal(const std::vector<PALETTEENTRY>& entries)
      : mem(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY)) {
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::copy(entries.begin(), entries.end(), lp->palPalEntry);
  }
  // The pointer goes into mem and is valid only while this object lives.
  const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(mem.data()); }
};

// The temporary LogPal lives until the end of the full expression, so its buffer is still there
// while CreatePalette reads it. The caller owns the handle and must delete it.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& e) { return CreatePalette(LogPal(e).get()); }

struct ScreenDC {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ~ScreenDC() { DeleteDC(dc); }
};

TEST(PaletteDevice, CapsAndTheTwentyStaticColours) {
  ScopedScreen screen(8);
  ScreenDC s;
  EXPECT_EQ(GetDeviceCaps(s.dc, BITSPIXEL), 8);
  EXPECT_TRUE(GetDeviceCaps(s.dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(s.dc, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(s.dc, NUMRESERVED), 20);
  EXPECT_EQ(GetDeviceCaps(s.dc, NUMCOLORS), 20);
  PALETTEENTRY pe[256];
  ASSERT_EQ(GetSystemPaletteEntries(s.dc, 0, 256, pe), 256u);
  const BYTE statics[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                               {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                               {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                               {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int k = 0; k < 20; ++k) {
    // The static colours sit at both ends of the system palette: k = 0 to 9 maps to entries 0 to
    // 9, and k = 10 to 19 maps to 246 to 255.
    const PALETTEENTRY& e = pe[k < 10 ? k : 236 + k];
    EXPECT_EQ(e.peRed, statics[k][0]) << k;
    EXPECT_EQ(e.peGreen, statics[k][1]) << k;
    EXPECT_EQ(e.peBlue, statics[k][2]) << k;
  }
}

TEST(TrueColour, NoPaletteDevice) {
  ScreenDC s;
  EXPECT_EQ(GetDeviceCaps(s.dc, BITSPIXEL), 32);
  EXPECT_FALSE(GetDeviceCaps(s.dc, RASTERCAPS) & RC_PALETTE);
  PALETTEENTRY pe[256];
  EXPECT_EQ(GetSystemPaletteEntries(s.dc, 0, 256, pe), 0u);
  HPALETTE pal = MakePalette({{1, 2, 3, 0}});
  HPALETTE old = SelectPalette(s.dc, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  // With no system palette there are no entries to claim, so realizing reports zero.
  EXPECT_EQ(RealizePalette(s.dc), 0u);
  // PALETTEINDEX still names the palette's colour.
  EXPECT_EQ(GetNearestColor(s.dc, PALETTEINDEX(0)), RGB(1, 2, 3));
  SelectPalette(s.dc, old, FALSE);
  DeleteObject(pal);
}

TEST(Palettes, EntriesGetSetResize) {
  HPALETTE pal = MakePalette({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  ASSERT_TRUE(pal);
  PALETTEENTRY pe[8] = {};
  EXPECT_EQ(GetPaletteEntries(pal, 0, 8, pe), 3u);  // at most what it holds
  EXPECT_EQ(pe[2].peBlue, 90);
  // A null buffer with a count of zero asks for the size of the palette.
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
  WORD count = 0;
  // For a palette GetObject writes just the entry count, a WORD, and returns the two bytes
  // written.
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  PALETTEENTRY reds[5];
  std::fill(std::begin(reds), std::end(reds), PALETTEENTRY{255, 0, 0, 0});
  // Five entries are offered from index 1, but only indices 1 and 2 exist, so two are set.
  EXPECT_EQ(SetPaletteEntries(pal, 1, 5, reds), 2u);  // to the end of the palette
  EXPECT_EQ(GetPaletteEntries(pal, 1, 1, pe), 1u);
  EXPECT_EQ(pe[0].peRed, 255);
  EXPECT_TRUE(ResizePalette(pal, 5));
  EXPECT_EQ(GetPaletteEntries(pal, 0, 8, pe), 5u);
  EXPECT_EQ(pe[4].peRed, 0);  // new entries are black
  DeleteObject(pal);
  LogPal bad({{0, 0, 0, 0}});
  // Only the version differs from a valid palette, which ties the null result to that field.
  const_cast<LOGPALETTE*>(bad.get())->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(bad.get()), nullptr);
}

TEST(Palettes, NearestIndexIsExactWithTheFirstOnTies) {
  HPALETTE pal = MakePalette({{0, 0, 0, 0}, {100, 100, 100, 0}, {100, 100, 100, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}});
  struct Case {
    COLORREF c;
    UINT want;
  };
  // The expected indices follow squared RGB distance. RGB(200, 10, 10) is 3225 from red and 26200
  // from grey, so 3 wins; RGB(51, 50, 50) is 7601 from black and 7401 from grey, so 1 wins.
  for (Case c : {Case{RGB(100, 100, 100), 1}, Case{RGB(255, 0, 0), 3}, Case{RGB(200, 10, 10), 3},
                 Case{RGB(50, 50, 50), 0},  // 7500 from black, 7500 from grey: the first
                 Case{RGB(51, 50, 50), 1}, Case{RGB(0, 0, 200), 4}, Case{PALETTERGB(255, 0, 0), 3}})
    EXPECT_EQ(GetNearestPaletteIndex(pal, c.c), c.want) << std::hex << c.c;
  DeleteObject(pal);
  EXPECT_EQ(GetNearestPaletteIndex(pal, 0), CLR_INVALID);
}

TEST(PaletteDevice, RealizeTakesFreeEntriesAndCountsChanges) {
  ScopedScreen screen(8);
  ScreenDC s;
  // Two colours the system lacks and one static colour, which collapses onto it.
  HPALETTE a = MakePalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {255, 0, 0, 0}});
  SelectPalette(s.dc, a, FALSE);
  EXPECT_EQ(RealizePalette(s.dc), 2u);
  EXPECT_EQ(RealizePalette(s.dc), 0u);  // nothing new
  PALETTEENTRY pe[256];
  GetSystemPaletteEntries(s.dc, 0, 256, pe);
  int found = 0;
  // Entries 10 to 245 lie between the two static blocks, so this counts how often the new colour
  // was placed among the free ones.
  for (int i = 10; i < 246; ++i) found += (pe[i].peRed == 1 && pe[i].peGreen == 2 && pe[i].peBlue == 3);
  EXPECT_EQ(found, 1);
  // PALETTEINDEX draws the system entry the logical entry went to.
  Canvas bm(2, 1, 0);
  // Pixel values are used below as indices into pe, so the bitmap has to be 8 bits deep.
  ASSERT_EQ(bm.bits(), 8);
  // PALETTEINDEX is resolved through the palette of the DC being drawn on, so the bitmap's DC
  // needs the palette too.
  HPALETTE oldBm = SelectPalette(bm.dc(), a, FALSE);
  SetPixel(bm.dc(), 0, 0, PALETTEINDEX(0));
  SetPixel(bm.dc(), 1, 0, PALETTEINDEX(2));
  EXPECT_EQ(pe[bm.At(0, 0)].peBlue, 3);
  EXPECT_EQ(bm.At(1, 0), 249u);  // the static red
  EXPECT_EQ(GetPixel(bm.dc(), 0, 0), RGB(1, 2, 3));
  // A plain RGB on the palette device is the nearest static colour.
  SetPixel(bm.dc(), 0, 0, RGB(250, 5, 5));
  EXPECT_EQ(bm.At(0, 0), 249u);
  SelectPalette(bm.dc(), oldBm, FALSE);
  // A second foreground palette may reuse those entries; a background one keeps the others.
  HPALETTE b = MakePalette({{7, 8, 9, 0}});
  // TRUE selects the palette as a background one; its single colour is not in the system palette
  // yet, so realizing it counts one change.
  SelectPalette(s.dc, b, TRUE);
  EXPECT_EQ(RealizePalette(s.dc), 1u);
  SelectPalette(s.dc, a, FALSE);
  EXPECT_EQ(RealizePalette(s.dc), 0u);  // its colours are still there
  SelectPalette(s.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(PaletteDevice, AnimatePaletteChangesReservedEntriesInPlace) {
  ScopedScreen screen(8);
  ScreenDC s;
  HPALETTE pal = MakePalette({{9, 9, 9, PC_RESERVED}, {8, 8, 8, 0}});
  SelectPalette(s.dc, pal, FALSE);
  // Realizing comes before drawing so that logical entry 0 has a system entry for the pixel to
  // refer to.
  RealizePalette(s.dc);
  Canvas bm(1, 1, 0);
  SelectPalette(bm.dc(), pal, FALSE);
  SetPixel(bm.dc(), 0, 0, PALETTEINDEX(0));
  PALETTEENTRY next[2] = {{200, 100, 50, 0}, {1, 1, 1, 0}};
  // Both entries are passed, but only the one created with PC_RESERVED may change.
  EXPECT_TRUE(AnimatePalette(pal, 0, 2, next));
  EXPECT_EQ(GetPixel(bm.dc(), 0, 0), RGB(200, 100, 50));  // same index, new colour
  PALETTEENTRY pe[2];
  GetPaletteEntries(pal, 0, 2, pe);
  EXPECT_EQ(pe[1].peRed, 8);  // not reserved: unchanged
  SelectPalette(bm.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectPalette(s.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

}  // namespace
}  // namespace kv::test
