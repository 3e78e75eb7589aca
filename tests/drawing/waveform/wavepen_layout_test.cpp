// Bands, pens and value mapping of the waveform, the formats that draw nothing or only the centre
// line, the module's buffer, and malformed formats that must return a code, never crash.
#include <gtest/gtest.h>

#include "platform/testsupport/gdi_seam.h"
#include "platform/testsupport/memory_seam.h"
#include "tests/drawing/waveform/wavepen_support.h"

namespace wavepen::test {
namespace {

class WavePenDrawing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pen_.ok()); }
  WavePen pen_;
};

TEST_F(WavePenDrawing, Caps) { EXPECT_EQ(pen_.getCaps(), 1u); }

// A stereo stream with the left channel at +20000 and the right at -20000 in a 100-pixel-high
// rectangle (C = 49). Two traces: upper band 0..47 (centre 23), lower band 52..100 (centre 75).
struct LayoutCase {
  const char* name;
  int channels;
  BOOL left, right, merge;
  const char* black;  // rows of column 1 in each pen colour
  const char* red;
  const char* blue;
};

TEST_F(WavePenDrawing, LayoutsBandsAndPens) {
  const LayoutCase cases[] = {
      {"two traces", 2, TRUE, TRUE, FALSE, "10-23,49", "75-90", ""},
      {"merged", 2, TRUE, TRUE, TRUE, "", "", "20-80"},
      {"left only", 2, TRUE, FALSE, FALSE, "20-49", "", ""},
      {"right only", 2, FALSE, TRUE, FALSE, "", "49-80", ""},
      {"no channel", 2, FALSE, FALSE, FALSE, "", "49", ""},
      {"mono ignores the flags", 1, FALSE, TRUE, FALSE, "", "", "20-49"},
  };
  for (const LayoutCase& c : cases) {
    FakePcmStream s(c.channels, 16, 1000, [](int64_t, int ch) { return ch == 0 ? 20000 : -20000; });
    MemoryCanvas canvas(4, 100);
    ASSERT_EQ(pen_.Draw(false, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 400, c.left, c.right, c.merge), DRAWERR_OK);
    EXPECT_EQ(Runs(canvas, 1, kBlack), c.black) << c.name;
    EXPECT_EQ(Runs(canvas, 1, kRed), c.red) << c.name;
    EXPECT_EQ(Runs(canvas, 1, kBlue), c.blue) << c.name;
    // Centre lines run across the rectangle and no further.
    EXPECT_EQ(canvas.Pixel(0, 49), canvas.Pixel(3, 49)) << c.name;
  }
}

TEST_F(WavePenDrawing, TracesStayInsideTheRectanglesColumns) {
  FakePcmStream s(2, 16, 1000, [](int64_t, int ch) { return ch == 0 ? 20000 : -20000; });
  MemoryCanvas canvas(10, 120);
  ASSERT_EQ(pen_.Draw(false, canvas.dc(), RECT{3, 10, 7, 110}, &s, 0, 400), DRAWERR_OK);
  EXPECT_EQ(Runs(canvas, 2, kBlack), "");
  EXPECT_EQ(Runs(canvas, 7, kRed), "");
  // The band geometry moves with the top of the rectangle.
  EXPECT_EQ(Runs(canvas, 4, kBlack), "20-33,59");
  EXPECT_EQ(Runs(canvas, 4, kRed), "85-100");
}

// One frame per column (count 4 over 4 pixels), 100 pixels high: column x shows frame x.
struct ValueCase {
  const char* name;
  int bits;
  int value;
  const char* rows;  // blue rows of the column, centre line included
};

TEST_F(WavePenDrawing, ValuesMapToRows) {
  const ValueCase cases[] = {
      {"8-bit silence draws nothing", 8, 128, "49"},
      {"8-bit 0 reaches row 99", 8, 0, "49-99"},
      {"8-bit 255 reaches above the top", 8, 255, "0-49"},
      {"16-bit 32767 ends at row 0, left out", 16, 32767, "1-49"},
      {"16-bit -32768 reaches row 99", 16, -32768, "49-99"},
      {"16-bit silence draws nothing", 16, 0, "49"},
  };
  for (const ValueCase& c : cases) {
    FakePcmStream s(1, c.bits, 4, [&](int64_t, int) { return c.value; });
    MemoryCanvas canvas(4, 100);
    ASSERT_EQ(pen_.Draw(false, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 4), DRAWERR_OK);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Runs(canvas, x, kBlue), c.rows) << c.name << " column " << x;
  }
}

TEST_F(WavePenDrawing, FormatsThatDrawNothingOrOnlyTheCentreLine) {
  struct Case {
    const char* name;
    int tag, channels, bits, blockAlign;
    DRAWERR result;
    const char* rows;  // blue rows of column 0
  } cases[] = {
      {"24-bit PCM", 1, 1, 24, 3, DRAWERR_OK, "49"},          {"32-bit PCM mono", 1, 1, 32, 4, DRAWERR_OK, "49"},
      {"no channels", 1, 0, 16, 0, DRAWERR_OK, "49"},         {"no bits", 1, 1, 0, 1, DRAWERR_OK, "49"},
      {"no channels, no bits", 1, 0, 0, 0, DRAWERR_OK, "49"}, {"compressed", 2, 1, 4, 256, DRAWERR_BADFORMAT, ""},
  };
  for (const Case& c : cases) {
    FakePcmStream s(c.tag, c.channels, c.bits, c.blockAlign, 1000, [](int64_t, int) { return 1; });
    MemoryCanvas canvas(4, 100);
    for (bool quick : {false, true}) {
      EXPECT_EQ(pen_.Draw(quick, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 100), c.result) << c.name;
      EXPECT_EQ(Runs(canvas, 0, kBlue), c.rows) << c.name;
      EXPECT_EQ(Runs(canvas, 0, kBlack) + Runs(canvas, 0, kRed), "") << c.name;
    }
  }
}

TEST_F(WavePenDrawing, ACountOfZeroReadsNothing) {
  FakePcmStream s(1, 16, 1000, [](int64_t, int) { return 1000; });
  MemoryCanvas canvas(4, 100);
  EXPECT_EQ(pen_.Draw(false, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 0), DRAWERR_OK);
  EXPECT_EQ(pen_.Draw(true, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 0), DRAWERR_OK);
  EXPECT_EQ(s.formatReads, 0);
  EXPECT_EQ(s.reads, 0);
  EXPECT_EQ(Runs(canvas, 0, kBlue), "");
}

TEST_F(WavePenDrawing, PensAreRestoredAndDeleted) {
  FakePcmStream s(2, 16, 1000, [](int64_t f, int) { return static_cast<int>(f % 100) * 300; });
  MemoryCanvas canvas(8, 100);
  const size_t before = kv::test::LiveGdiObjects();
  ASSERT_EQ(pen_.Draw(false, canvas.dc(), RECT{0, 0, 8, 100}, &s, 0, 1000), DRAWERR_OK);
  ASSERT_EQ(pen_.Draw(true, canvas.dc(), RECT{0, 0, 8, 100}, &s, 0, 1000, TRUE, TRUE, TRUE), DRAWERR_OK);
  EXPECT_EQ(kv::test::LiveGdiObjects(), before);
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
}

// A block size larger than the frame (a malformed header) must not let a fill overrun the 16 KB
// buffer: the frames asked for times nBlockAlign stay within it, and so does the buffer size given.
TEST_F(WavePenDrawing, ALargeBlockSizeNeverOverrunsTheBuffer) {
  for (int align : {0, 1, 5, 64, 4096, 16384, 65535}) {
    FakePcmStream s(WAVE_FORMAT_PCM, 2, 16, align, 100000, [](int64_t f, int) { return static_cast<int>(f % 7); });
    MemoryCanvas canvas(16, 50);
    for (bool quick : {false, true}) {
      EXPECT_EQ(pen_.Draw(quick, canvas.dc(), RECT{0, 0, 16, 50}, &s, 0, 100000), DRAWERR_OK) << align;
      EXPECT_LE(s.largestBytesAsked, 16384) << align;
      EXPECT_LE(s.largestBufferSize, 16384) << align;
    }
  }
}

TEST(WavePenModule, DrawingBeforeInitOrAfterQuitReportsNoMemory) {
  WavePen pen;
  ASSERT_TRUE(pen.ok());
  FakePcmStream s(1, 16, 100, [](int64_t, int) { return 1000; });
  MemoryCanvas canvas(4, 100);
  EXPECT_EQ(pen.quit(), DRAWERR_OK);
  EXPECT_EQ(pen.quit(), DRAWERR_OK);  // a second QUIT does nothing
  EXPECT_EQ(pen.Draw(false, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 100), DRAWERR_NOMEMORY);
  EXPECT_EQ(pen.Draw(true, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 100), DRAWERR_NOMEMORY);
  EXPECT_EQ(s.reads, 0);
  EXPECT_EQ(Runs(canvas, 0, kBlue), "");
  EXPECT_EQ(pen.init(), DRAWERR_OK);
  EXPECT_EQ(pen.Draw(false, canvas.dc(), RECT{0, 0, 4, 100}, &s, 0, 100), DRAWERR_OK);
}

TEST(WavePenModule, InitWithoutMemory) {
  WavePen pen;
  ASSERT_TRUE(pen.ok());
  pen.quit();
  {
    kv::test::ScopedAllocPolicy policy;
    kv::test::FailGlobalAllocAfter(0);
    EXPECT_EQ(pen.init(), DRAWERR_NOMEMORY);
  }
  EXPECT_EQ(pen.init(), DRAWERR_OK);
}

}  // namespace
}  // namespace wavepen::test
