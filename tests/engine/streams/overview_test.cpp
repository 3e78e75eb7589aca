// The clip overview: the video strip over its part of the clip's time above the waveform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CMClip.h"
#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "platform/testsupport/gdi_seam.h"
#include "platform/testsupport/screen_seam.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using kv::audiotest::Must;
using kv::audiotest::Quote;
using kv::audiotest::TempDir;
using kv::test::DrawCall;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Overview : public ::testing::Test {
 protected:
  void SetUp() override {
    AVIFileInit();
    theEngine.m_pDrawBinder = new CMDrawBinder();
    // One second of video beside two of audio.
    Must(
        "ffmpeg -v error -y -t 1 -f lavfi -i testsrc=size=32x24:rate=10 -t 2 -f lavfi -i "
        "sine=frequency=440:sample_rate=22050 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " +
        Quote(path));
  }
  void TearDown() override {
    delete theEngine.m_pDrawBinder;
    theEngine.m_pDrawBinder = nullptr;
    AVIFileExit();
  }
  TempDir dir;
  std::string path = dir / "av.avi";
};

TEST_F(Overview, StripsFollowTheStreamsTimesAndEveryDrawRendersAgain) {
  kv::test::ScopedScreen screen(32, 400, 300);
  int result = -1;
  CMClip clip(path.c_str(), &result);
  ASSERT_EQ(result, CLIPERR_OK);
  kv::test::RecordingDC target(300, 60);
  const CRect dst(0, 0, 200, 60);
  const CRect clipRect(50, 10, 120, 60);
  for (int draw = 0; draw < 2; ++draw) {
    kv::test::ScopedDrawLog log;
    ASSERT_EQ(clip.DrawOverview(CDC::FromHandle(target.hdc()), &dst, draw == 0 ? nullptr : &clipRect, FALSE),
              CLIPERR_OK);
    std::vector<RECT> thumbs, waves, copies;
    for (const auto& b : log.Blits()) {
      if (b.call == DrawCall::StretchBlt) waves.push_back(b.dst);
      if (b.call == DrawCall::BitBlt && b.dst.bottom == 40) thumbs.push_back(b.dst);
      if (b.call == DrawCall::BitBlt && b.dst.bottom == 60) copies.push_back(b.src);
    }
    // Video: the first half of the width, rows 0 to 40 (cells of 53 pixels); audio: all of it below.
    ASSERT_FALSE(thumbs.empty()) << draw;
    EXPECT_EQ(thumbs.front().left, 0);
    EXPECT_LE(thumbs.back().left, 100);
    EXPECT_GT(thumbs.back().right, 100 - 53);
    ASSERT_EQ(waves.size(), 1u) << draw;
    EXPECT_TRUE(Same(waves[0], RECT{0, 40, 200, 60}));
    ASSERT_EQ(copies.size(), 1u) << draw;
    // The copy starts at the area's place in the overview.
    EXPECT_EQ(copies[0].left, draw == 0 ? 0 : 50);
    EXPECT_EQ(copies[0].top, draw == 0 ? 0 : 10);
  }
}

// The thumbnail blits of one draw: the video strip was rendered.
int ThumbnailBlits(const kv::test::DrawLogView& log) {
  int n = 0;
  for (const auto& b : log.Blits()) n += b.call == DrawCall::BitBlt && b.dst.bottom == 40;
  return n;
}

TEST_F(Overview, CloseFreesTheOverviewAndTheReopenedClipRendersAgain) {
  kv::test::ScopedScreen screen(8, 400, 300);  // a palette device: the overview keeps a palette
  ASSERT_TRUE(screen.ok());
  kv::test::RecordingDC target(200, 60);
  const size_t before = kv::test::LiveGdiObjects();
  int result = -1;
  CMClip clip(path.c_str(), &result);
  ASSERT_EQ(result, CLIPERR_OK);
  CDC* pDC = CDC::FromHandle(target.hdc());
  // Built but not drawn: the bitmap and the palette copy are held.
  ASSERT_EQ(clip.BuildOverview(pDC, CSize(200, 60), FALSE), CLIPERR_OK);
  EXPECT_GT(kv::test::LiveGdiObjects(), before);
  EXPECT_EQ(clip.Close(), CLIPERR_OK);
  EXPECT_EQ(kv::test::LiveGdiObjects(), before);

  ASSERT_EQ(clip.Open(path.c_str()), CLIPERR_OK);
  const CRect dst(0, 0, 200, 60);
  kv::test::ScopedDrawLog log;
  ASSERT_EQ(clip.DrawOverview(pDC, &dst, nullptr, FALSE), CLIPERR_OK);
  EXPECT_GT(ThumbnailBlits(log), 0);
}

TEST_F(Overview, ADrawAfterAFailedOneRendersAgain) {
  kv::test::ScopedScreen screen(32, 400, 300);
  int result = -1;
  CMClip clip(path.c_str(), &result);
  ASSERT_EQ(result, CLIPERR_OK);
  kv::test::RecordingDC target(200, 60);
  CDC* pDC = CDC::FromHandle(target.hdc());
  // One pixel across two seconds leaves the one second of video no column: its strip fails.
  const CRect narrow(0, 0, 1, 60);
  EXPECT_EQ(clip.DrawOverview(pDC, &narrow, nullptr, FALSE), CLIPERR_FAILED);
  const CRect dst(0, 0, 200, 60);
  kv::test::ScopedDrawLog log;
  ASSERT_EQ(clip.DrawOverview(pDC, &dst, nullptr, FALSE), CLIPERR_OK);
  EXPECT_GT(ThumbnailBlits(log), 0);
}

TEST_F(Overview, ResultCodes) {
  int result = -1;
  CMClip closed(nullptr, &result);
  kv::test::RecordingDC target(10, 10);
  const CRect dst(0, 0, 10, 10);
  EXPECT_EQ(closed.DrawOverview(CDC::FromHandle(target.hdc()), &dst, nullptr, FALSE), CLIPERR_NOTOPEN);
  CMClip clip(path.c_str(), &result);
  EXPECT_EQ(clip.DrawOverview(nullptr, &dst, nullptr, FALSE), CLIPERR_BADARG);
  EXPECT_EQ(clip.DrawOverview(CDC::FromHandle(target.hdc()), nullptr, nullptr, FALSE), CLIPERR_BADARG);
  EXPECT_EQ(clip.SetOverviewPalette(nullptr), CLIPERR_FAILED);
}

}  // namespace
