// Which sample frames each pixel column covers, for DRAW (every frame) and QUICKDRAW (every S-th),
// found by drawing a stream that is silent but for one loud frame.
#include <gtest/gtest.h>

#include "tests/drawing/waveform/wavepen_support.h"

namespace wavepen::test {
namespace {

constexpr int kHeight = 100;

// The columns that show the one loud frame `marker` of a 16-bit mono stream of `length` frames.
std::vector<int> ColumnsShowing(WavePen& pen, bool quick, LONG start, LONG count, int width, int64_t marker,
                                LONG length) {
  FakePcmStream s(1, 16, length, [&](int64_t f, int) { return f == marker ? 32767 : 0; });
  MemoryCanvas canvas(width, kHeight);
  EXPECT_EQ(pen.Draw(quick, canvas.dc(), RECT{0, 0, width, kHeight}, &s, start, count), DRAWERR_OK);
  std::vector<int> cols;
  for (int x = 0; x < width; ++x)
    if (canvas.Pixel(x, 10) == kBlue) cols.push_back(x);
  return cols;
}

class WavePenColumns : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pen_.ok()); }
  WavePen pen_;
};

// Column x covers the frames from start + x * count / W up to start + (x + 1) * count / W.
struct CoverageCase {
  LONG start, count;
  int width;
  std::vector<int> columnOfFrame;  // for the frames start, start + 1, ...; -1: no column
};

TEST_F(WavePenColumns, DrawCoversEachFrameInOneColumn) {
  const CoverageCase cases[] = {
      {0, 10, 4, {0, 0, 1, 1, 1, 2, 2, 3, 3, 3}},
      {0, 2, 4, {1, 3}},  // columns 0 and 2 cover no frames
      {3, 7, 3, {0, 0, 1, 1, 2, 2, 2}},
      {5, 3, 3, {0, 1, 2}},
  };
  for (const CoverageCase& c : cases)
    for (size_t i = 0; i < c.columnOfFrame.size(); ++i) {
      const int64_t frame = c.start + static_cast<int64_t>(i);
      EXPECT_EQ(ColumnsShowing(pen_, false, c.start, c.count, c.width, frame, 100),
                std::vector<int>{c.columnOfFrame[i]})
          << "start " << c.start << " count " << c.count << " width " << c.width << " frame " << frame;
    }
}

TEST_F(WavePenColumns, ColumnBoundsUseSixtyFourBitProducts) {
  // x * count passes 2^31 from column 21475 on; column x starts at frame x * 10 / 3.
  const LONG count = 100000;
  const int width = 30000;
  EXPECT_EQ(ColumnsShowing(pen_, false, 0, count, width, 83333, count), std::vector<int>{25000});
  EXPECT_EQ(ColumnsShowing(pen_, false, 0, count, width, 99999, count), std::vector<int>{29999});
}

TEST_F(WavePenColumns, FramesBeforeAndAfterTheRangeAreNotDrawn) {
  EXPECT_TRUE(ColumnsShowing(pen_, false, 10, 10, 4, 9, 100).empty());
  EXPECT_TRUE(ColumnsShowing(pen_, false, 10, 10, 4, 20, 100).empty());
}

// QUICKDRAW takes every S-th frame, S = count / 2048 + 1 but at most 32; the buffer position
// carries over from column to column while each column starts again at its own first frame.
struct QuickCase {
  LONG count;
  int width;
  int64_t marker;
  std::vector<int> columns;  // empty: the frame is skipped
};

TEST_F(WavePenColumns, QuickDrawTakesEverySthFrame) {
  const QuickCase cases[] = {
      {2047, 1, 1, {0}},  // S = 1
      {2048, 1, 1, {}},   // S = 2
      {2048, 1, 2, {0}},
      {100000, 1, 16, {}},  // S = 32
      {100000, 1, 31, {}},
      {100000, 1, 32, {0}},
      {100000, 1, 8192 + 32, {0}},  // after the second buffer fill
      // S = 3 over two columns of 2050 frames: the first column takes 684 frames, so the second
      // starts at buffer frame 2052 while its first position is 2050.
      {4100, 2, 2049, {0}},
      {4100, 2, 2050, {}},
      {4100, 2, 2051, {}},
      {4100, 2, 2052, {1}},
      {4100, 2, 4101, {1}},  // past the range, but already in the buffer
  };
  for (const QuickCase& c : cases)
    EXPECT_EQ(ColumnsShowing(pen_, true, 0, c.count, c.width, c.marker, 200000), c.columns)
        << "count " << c.count << " width " << c.width << " frame " << c.marker;
}

TEST_F(WavePenColumns, DrawReadsEachFrameOnceThroughTheBuffer) {
  // 16-bit stereo: 4096 frames per fill; 10000 frames take three fills.
  FakePcmStream s(2, 16, 20000, [](int64_t f, int ch) { return static_cast<int>((f * 37 + ch * 11) % 2000) - 1000; });
  MemoryCanvas canvas(50, kHeight);
  ASSERT_EQ(pen_.Draw(false, canvas.dc(), RECT{0, 0, 50, kHeight}, &s, 0, 10000), DRAWERR_OK);
  EXPECT_EQ(s.reads, 3);
  EXPECT_EQ(s.largestBufferSize, 16384);
}

TEST_F(WavePenColumns, ColumnsPastTheEndOfTheStreamStayEmpty) {
  FakePcmStream s(1, 8, 100, [](int64_t, int) { return 0; });  // loud: 0 is the lowest 8-bit value
  MemoryCanvas canvas(4, kHeight);
  for (bool quick : {false, true}) {
    PatBlt(canvas.dc(), 0, 0, 4, kHeight, WHITENESS);
    ASSERT_EQ(pen_.Draw(quick, canvas.dc(), RECT{0, 0, 4, kHeight}, &s, 0, 200), DRAWERR_OK);
    EXPECT_EQ(canvas.Pixel(0, 90), kBlue) << quick;
    EXPECT_EQ(canvas.Pixel(1, 90), kBlue) << quick;
    EXPECT_EQ(Runs(canvas, 2, kBlue), "49") << quick;  // the centre line only
    EXPECT_EQ(Runs(canvas, 3, kBlue), "49") << quick;
  }
}

}  // namespace
}  // namespace wavepen::test
