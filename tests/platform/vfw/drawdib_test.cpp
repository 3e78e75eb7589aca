// DrawDib on a true-colour memory DC: handles, exact 1:1 pixels, source rectangles, stretching
// and compressed frames decoded through the codec layer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/codec/codec.h"
#include "platform/testsupport/gdi_seam.h"
#include "platform/vfw/vfw.h"
#include "tests/platform/vfw/memory_canvas.h"

namespace kv::test {
namespace {

// Draws small DIBs with computed colours through a DrawDib handle into a white 32-bit canvas, then
// reads the canvas back and compares colours. The builders fill pixels from one colour formula, so
// a test can work out the expected value of a pixel from its position or from the DIB's table. The
// compressed tests take a longer path: encode a picture, decode it with the codec layer, draw the
// same frame with DrawDib and compare the two results. White serves as the mark of a pixel that no
// draw has touched.
constexpr uint32_t kWhite = 0xFFFFFF;

// A handle that closes itself.
struct DrawHandle {
  HDRAWDIB h = DrawDibOpen();
  // Closing in the destructor also covers a test that a failed ASSERT leaves early.
  ~DrawHandle() { DrawDibClose(h); }
};

// Distinct colours for pixel (x, y).
uint32_t ColourAt(int x, int y) {
  // Each channel fits a byte for x up to 6 and y up to 5. Pixel (1, 2) gives red 47, green 103 and
  // blue 35, so 0x2F6723.
  return static_cast<uint32_t>((x * 40 + 7) << 16 | (y * 50 + 3) << 8 | (x * 9 + y * 13));
}

// A negative h makes a top-down DIB. At turns (x, y) into the right memory row for either order,
// so y counts from the top here too.
TestDib Dib24(int w, int h) {
  TestDib d = TestDib::Make(w, h, 24);
  for (int y = 0; y < (h < 0 ? -h : h); ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = ColourAt(x, y);
      uint8_t* p = d.At(x, y);
      // 24-bit DIB pixels are stored blue first, then green, then red.
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  return d;
}

// An 8-bit DIB whose pixel (x, y) is index (x + y * w) % colours of a table of ColourAt colours.
TestDib Dib8(int w, int h, int colours) {
  TestDib d = TestDib::Make(w, h, 8, colours);
  for (int i = 0; i < colours; ++i) {
    uint32_t c = ColourAt(i, i + 1);
    // RGBQUAD also starts with blue. The casts keep the low eight bits of each part, so a table
    // entry can differ from ColourAt for a larger i.
    d.table()[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *d.At(x, y) = static_cast<uint8_t>((x + y * w) % colours);
  return d;
}

// Reads the expected colour back from the DIB's own index and table, not from ColourAt, so it
// holds whatever bytes the table ended up with.
uint32_t TableColour(TestDib& d, int x, int y) {
  const RGBQUAD& q = d.table()[*d.At(x, y)];
  return uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
}

TEST(DrawDibHandles, OpenCloseAndStaleHandlesFail) {
  HDRAWDIB h = DrawDibOpen();
  ASSERT_NE(h, nullptr);
  // The handle is a small number that fits in 16 bits, not a pointer.
  EXPECT_LT(reinterpret_cast<uintptr_t>(h), 0x10000u);
  EXPECT_TRUE(DrawDibClose(h));
  // From here on h is stale, and each call that gets it must report failure: FALSE, a null palette
  // or 0 realised colours.
  EXPECT_FALSE(DrawDibClose(h));

  MemoryCanvas canvas(4, 4);
  TestDib d = Dib24(2, 2);
  EXPECT_FALSE(DrawDibDraw(h, canvas.dc(), 0, 0, 2, 2, d.header(), d.bits.data(), 0, 0, 2, 2, 0));
  EXPECT_FALSE(DrawDibDraw(nullptr, canvas.dc(), 0, 0, 2, 2, d.header(), d.bits.data(), 0, 0, 2, 2, 0));
  EXPECT_FALSE(DrawDibSetPalette(h, nullptr));
  EXPECT_EQ(DrawDibGetPalette(h), nullptr);
  EXPECT_FALSE(DrawDibEnd(h));
  EXPECT_EQ(DrawDibRealize(h, canvas.dc(), FALSE), 0u);
  EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
}

// The count is taken before the block and again after it, when the destructors have closed the
// handle and deleted the canvas, so only leaked objects can make a difference.
TEST(DrawDibHandles, NoObjectsLeftBehind) {
  const size_t before = LiveGdiObjects();
  {
    MemoryCanvas canvas(8, 8);
    DrawHandle dd;
    TestDib d = Dib8(8, 8, 5);
    EXPECT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 8, 8, d.header(), d.bits.data(), 0, 0, 8, 8, 0));
  }
  EXPECT_EQ(LiveGdiObjects(), before);
}

// Exact pixels at 1:1, for each depth and row order, with the destination offset.
struct OneToOneCase {
  // Becomes the test's name suffix, so it must be unique and made of letters and digits.
  const char* name;
  int bits;
  bool topDown;
};
class DrawDibOneToOne : public ::testing::TestWithParam<OneToOneCase> {};

TEST_P(DrawDibOneToOne, EveryPixelExact) {
  const OneToOneCase& c = GetParam();
  const int w = 7, h = 5;
  TestDib d = c.bits == 8 ? Dib8(w, c.topDown ? -h : h, 11) : Dib24(w, c.topDown ? -h : h);
  // The 7 x 5 image drawn at (3, 2) leaves white margins on all four sides of a 12 x 9 canvas, so
  // a draw that spills over any edge shows up.
  MemoryCanvas canvas(12, 9);
  DrawHandle dd;
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 3, 2, w, h, d.header(), d.bits.data(), 0, 0, w, h, 0));
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const bool inside = x >= 3 && x < 3 + w && y >= 2 && y < 2 + h;
      // Canvas pixel (4, 3) is image pixel (1, 1), which in the 24-bit cases is ColourAt(1, 1) =
      // 0x2F3516.
      const uint32_t want = !inside ? kWhite : c.bits == 8 ? TableColour(d, x - 3, y - 2) : ColourAt(x - 3, y - 2);
      ASSERT_EQ(canvas.Pixel(x, y), want) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawDibOneToOne,
                         ::testing::Values(OneToOneCase{"bits8", 8, false}, OneToOneCase{"bits24", 24, false},
                                           OneToOneCase{"bits8TopDown", 8, true},
                                           OneToOneCase{"bits24TopDown", 24, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDib, SixteenBitPixelsAreFiveFiveFive) {
  TestDib d = TestDib::Make(2, 1, 16);
  const uint16_t px[2] = {0x7C00, 0x03FF};  // red 31; green 31 and blue 31
  // Two 16-bit pixels fill exactly one 4-byte row, so a single copy sets the whole image.
  std::memcpy(d.At(0, 0), px, sizeof px);
  MemoryCanvas canvas(2, 1);
  DrawHandle dd;
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 2, 1, d.header(), d.bits.data(), 0, 0, 2, 1, 0));
  // Only the top five bits of each channel are compared, because the low three depend on how five
  // bits are widened to eight.
  EXPECT_EQ(canvas.Pixel(0, 0) & 0xF8F8F8, 0xF80000u);
  EXPECT_EQ(canvas.Pixel(1, 0) & 0xF8F8F8, 0x00F8F8u);
}

TEST(DrawDib, SourceRectangleCountsFromTheTopLeftPixel) {
  TestDib d = Dib24(6, 5);
  MemoryCanvas canvas(3, 2);
  DrawHandle dd;
  // The source starts at (2, 1) in a bottom-up image of 5 rows. Counted from the bottom, the same
  // numbers would pick rows 2 and 3 instead of 1 and 2.
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 3, 2, d.header(), d.bits.data(), 2, 1, 3, 2, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.Pixel(x, y), ColourAt(2 + x, 1 + y)) << x << "," << y;
}

TEST(DrawDib, WholeImageSizesAndPackedBits) {
  TestDib d = Dib8(4, 3, 6);
  std::vector<uint8_t> packed = d.Packed();
  MemoryCanvas canvas(5, 4);
  DrawHandle dd;
  // A size of -1 stands for the DIB's own width or height. With null bits the pixels are taken
  // from behind the colour table, here at byte 40 + 6 * 4 = 64 of the packed block, so biClrUsed
  // has to be right.
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 1, 1, -1, -1, reinterpret_cast<BITMAPINFOHEADER*>(packed.data()), nullptr,
                          0, 0, -1, -1, 0));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Pixel(x + 1, y + 1), TableColour(d, x, y));
  EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
}

TEST(DrawDib, StretchingEnlargesIntoBlocksAndShrinksToSourcePixels) {
  TestDib d = Dib24(3, 2);
  MemoryCanvas canvas(6, 4);
  DrawHandle dd;
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 6, 4, d.header(), d.bits.data(), 0, 0, 3, 2, 0));
  // Twice the size in both directions makes each source pixel a 2 x 2 block: canvas pixel (5, 3)
  // shows source pixel (2, 1).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.Pixel(x, y), ColourAt(x / 2, y / 2)) << x << "," << y;

  // Shrinking keeps whole source pixels (no blending) from the matching area.
  TestDib big = Dib24(8, 8);
  MemoryCanvas small(4, 4);
  ASSERT_TRUE(DrawDibDraw(dd.h, small.dc(), 0, 0, 4, 4, big.header(), big.bits.data(), 0, 0, 8, 8, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t p = small.Pixel(x, y);
      bool found = false;
      // Any pixel of the matching 2 x 2 source block will do, since the choice among them is left
      // open. Canvas pixel (1, 0) may show source (2, 0), (3, 0), (2, 1) or (3, 1).
      for (int sy = 2 * y; sy < 2 * y + 2; ++sy)
        for (int sx = 2 * x; sx < 2 * x + 2; ++sx) found = found || p == ColourAt(sx, sy);
      EXPECT_TRUE(found) << x << "," << y;
    }
}

TEST(DrawDib, TheDCKeepsItsStretchMode) {
  TestDib d = Dib24(2, 2);
  MemoryCanvas canvas(4, 4);
  SetStretchBltMode(canvas.dc(), BLACKONWHITE);
  DrawHandle dd;
  // Going from 2 x 2 to 1 x 1 forces a shrink, the case where the stretch mode matters.
  // BLACKONWHITE would combine pixels, so a draw that switches modes must put the caller's back.
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 1, 1, d.header(), d.bits.data(), 0, 0, 2, 2, 0));
  EXPECT_EQ(GetStretchBltMode(canvas.dc()), BLACKONWHITE);
}

TEST(DrawDib, UnusableFormatsDrawNothing) {
  MemoryCanvas canvas(4, 4);
  DrawHandle dd;
  TestDib d = Dib24(2, 2);
  d.header()->biWidth = 0;
  EXPECT_FALSE(DrawDibBegin(dd.h, canvas.dc(), 2, 2, d.header(), 2, 2, 0));
  EXPECT_FALSE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 2, 2, d.header(), d.bits.data(), 0, 0, 2, 2, 0));
  // The width is made valid again so that the unknown compression alone causes the next failure.
  d.header()->biWidth = 2;
  d.header()->biCompression = mmioFOURCC('X', 'Y', 'Z', 'W');  // no such compressor
  EXPECT_FALSE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 2, 2, d.header(), d.bits.data(), 0, 0, 2, 2, 0));
  EXPECT_FALSE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 2, 2, nullptr, d.bits.data(), 0, 0, 2, 2, 0));
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(16, kWhite));
  // Ending succeeds even though no Begin or Draw on this handle has.
  EXPECT_TRUE(DrawDibEnd(dd.h));
}

// ---- Compressed frames ----

// A frame encoded by the codec layer, drawn through DrawDib, matches what the codec's decoder
// makes of it, and resembles the picture it came from.
struct CompressedCase {
  const char* name;
  DWORD fcc;
  // Lossy codecs change colours, so this bounds the difference from the source picture only. The
  // comparison with the decoder's output is exact.
  int maxError;  // per channel, against the original picture
};
class DrawDibCompressed : public ::testing::TestWithParam<CompressedCase> {};

TEST_P(DrawDibCompressed, DrawsWhatTheDecoderMakes) {
  const CompressedCase& c = GetParam();
  const int w = 16, h = 8;
  // Smooth colour areas that lossy codecs keep well.
  TestDib src = TestDib::Make(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = src.At(x, y);
      p[0] = x < 8 ? 40 : 200;
      p[1] = y < 4 ? 60 : 180;
      p[2] = 120;
    }
  auto enc = codec::FrameEncoder::Open(c.fcc, src.header(), src.format.size(), 10000, 1);
  ASSERT_NE(enc, nullptr);
  std::vector<uint8_t> frame;
  bool key = false;
  ASSERT_TRUE(enc->Encode(src.bits.data(), frame, key));
  // The decoder below starts with no earlier frame, so this one has to be complete in itself.
  ASSERT_TRUE(key);
  // The encoder's output format is copied so that the frame's size can be written into it.
  std::vector<uint8_t> format(reinterpret_cast<const uint8_t*>(enc->Output()),
                              reinterpret_cast<const uint8_t*>(enc->Output()) + enc->OutputSize());
  auto* fh = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
  // DrawDibDraw takes no length for the bits, so biSizeImage is what tells it how many compressed
  // bytes there are.
  fh->biSizeImage = static_cast<DWORD>(frame.size());

  // The codec layer's own decoding of the frame.
  auto dec = codec::FrameDecoder::Open(fh, format.size());
  ASSERT_NE(dec, nullptr);
  std::vector<uint8_t> decoded(dec->Output()->biSizeImage);
  ASSERT_TRUE(dec->Decode(frame.data(), frame.size(), true, decoded.data()));
  const BITMAPINFOHEADER& out = *dec->Output();
  // The comparison below reads three bytes per pixel, blue first.
  ASSERT_EQ(out.biBitCount, 24);

  MemoryCanvas canvas(w, h);
  DrawHandle dd;
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, w, h, fh, frame.data(), 0, 0, w, h, 0));
  // 16 pixels of 24 bits are 48 bytes, already a multiple of four, so the rows have no padding.
  const size_t stride = WIDTHBYTES(w * 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive height means the bottom row comes first: with 8 rows, y = 0 starts at byte 48 *
      // 7 = 336.
      const uint8_t* p = decoded.data() + stride * (out.biHeight > 0 ? h - 1 - y : y) + 3 * x;
      const uint32_t want = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      const uint32_t got = canvas.Pixel(x, y);
      ASSERT_EQ(got, want) << x << "," << y;
      const uint8_t* o = src.At(x, y);
      EXPECT_LE(std::abs(int(got & 0xFF) - o[0]), c.maxError);
      EXPECT_LE(std::abs(int((got >> 8) & 0xFF) - o[1]), c.maxError);
      EXPECT_LE(std::abs(int(got >> 16) - o[2]), c.maxError);
    }

  // A second frame of the same format reuses the prepared decoder; its size differs only.
  fh->biSizeImage = static_cast<DWORD>(frame.size());
  // DDF_SAME_DRAW says that the drawing parameters equal those of the previous draw, so the call
  // must follow one with the same sizes and format.
  EXPECT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, w, h, fh, frame.data(), 0, 0, w, h, DDF_SAME_DRAW));
  // DDF_DONTDRAW decodes only.
  PatBlt(canvas.dc(), 0, 0, w, h, WHITENESS);
  EXPECT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, w, h, fh, frame.data(), 0, 0, w, h, DDF_DONTDRAW));
  // The picture is 0x783C28 here, so white shows that nothing was drawn after the canvas was
  // cleared.
  EXPECT_EQ(canvas.Pixel(3, 3), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DrawDibCompressed,
                         ::testing::Values(CompressedCase{"MotionJpeg", mmioFOURCC('M', 'J', 'P', 'G'), 24},
                                           CompressedCase{"Video1", mmioFOURCC('M', 'S', 'V', 'C'), 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDib, RunLengthFramesDrawWithTheirColourTable) {
  // 4 x 2 pixels, RLE8: the bottom row four pixels of index 1, the top row four of index 2.
  TestDib d = TestDib::Make(4, 2, 8, 3);
  d.header()->biCompression = BI_RLE8;
  d.table()[1] = RGBQUAD{10, 20, 30, 0};
  d.table()[2] = RGBQUAD{200, 100, 50, 0};
  // Each pair is a count and an index. The pair 0, 0 ends a row and 0, 1 ends the bitmap. RLE rows
  // run from the bottom up, so index 1 comes first.
  const std::vector<uint8_t> rle = {4, 1, 0, 0, 4, 2, 0, 1};
  d.header()->biSizeImage = static_cast<DWORD>(rle.size());
  MemoryCanvas canvas(4, 2);
  DrawHandle dd;
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 4, 2, d.header(), const_cast<uint8_t*>(rle.data()), 0, 0, 4, 2, 0));
  for (int x = 0; x < 4; ++x) {
    // Table entry 2 is blue 200, green 100, red 50, which reads as 0x3264C8.
    EXPECT_EQ(canvas.Pixel(x, 0), 0x3264C8u);
    EXPECT_EQ(canvas.Pixel(x, 1), 0x1E140Au);
  }
}

TEST(DrawDib, PaletteOnTheTrueColourDevice) {
  DrawHandle dd;
  EXPECT_EQ(DrawDibGetPalette(dd.h), nullptr);  // no palette of its own off the palette device
  MemoryCanvas canvas(4, 4);
  TestDib d = Dib8(4, 4, 3);
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 4, 4, d.header(), d.bits.data(), 0, 0, 4, 4, 0));
  EXPECT_EQ(DrawDibGetPalette(dd.h), nullptr);
  EXPECT_EQ(DrawDibRealize(dd.h, canvas.dc(), FALSE), 0u);

  // LOGPALETTE declares room for one entry only. The array right after it holds the second, so
  // palNumEntries can be 2.
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[1];
  } two{{0x300, 2, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}}};
  HPALETTE pal = CreatePalette(&two.lp);
  ASSERT_NE(pal, nullptr);
  EXPECT_TRUE(DrawDibSetPalette(dd.h, pal));
  EXPECT_EQ(DrawDibGetPalette(dd.h), pal);
  // A handle of another object type is refused, and the palette set before stays in place.
  EXPECT_FALSE(DrawDibSetPalette(dd.h, reinterpret_cast<HPALETTE>(canvas.dc())));  // not a palette
  EXPECT_EQ(DrawDibGetPalette(dd.h), pal);
  // The palette does not change true-colour pixels.
  ASSERT_TRUE(DrawDibDraw(dd.h, canvas.dc(), 0, 0, 4, 4, d.header(), d.bits.data(), 0, 0, 4, 4, 0));
  // Pixel (1, 1) has index (1 + 1 * 4) % 3 = 2, whose table colour is 0x579939. Neither palette
  // entry has that colour.
  EXPECT_EQ(canvas.Pixel(1, 1), TableColour(d, 1, 1));
  // The palette still belongs to the caller, so it is taken off the handle before being deleted.
  // The handle itself closes only at the end of the test.
  EXPECT_TRUE(DrawDibSetPalette(dd.h, nullptr));
  EXPECT_EQ(DrawDibGetPalette(dd.h), nullptr);
  DeleteObject(pal);
}

}  // namespace
}  // namespace kv::test
