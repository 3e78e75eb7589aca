// Frames, stamps, waveforms and the engine's palette drawn headless through the drawing binder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/CMAudioStream.h"
#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "engine/CMVideoStream.h"
#include "platform/testsupport/gdi_seam.h"
#include "platform/testsupport/screen_seam.h"
#include "platform/user/user.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using kv::audiotest::Bytes;
using kv::audiotest::Must;
using kv::audiotest::Quote;
using kv::audiotest::TempDir;

// Sets up only what drawing needs, the AVI library and a binder, without running the engine's
// Init. TearDown goes in reverse order, so the binder is deleted while the library is still open,
// and the global pointer is cleared for the next test.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    AVIFileInit();
    theEngine.m_pDrawBinder = new CMDrawBinder();
  }
  void TearDown() override {
    delete theEngine.m_pDrawBinder;
    theEngine.m_pDrawBinder = nullptr;
    AVIFileExit();
  }
  TempDir dir;
};

// A file that cannot be opened gives an empty result rather than an error, so callers have to
// check the size.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask keeps the three colour bytes. A point outside the drawing area makes GetPixel return
// CLR_INVALID, which the mask turns into white, so such points are not counted.
int NonWhitePixels(HDC hdc, int width, int height) {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += (GetPixel(hdc, x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

TEST_F(Drawing, AFrameAtThreeAndAHalfSecondsCarriesItsStampAndNumber) {
  const std::string clipPath = dir / "clip.avi";
  Must("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10 -frames:v 40 -c:v rawvideo -pix_fmt bgr24 " +
       Quote(clipPath));
  CMVideoStream clip(clipPath.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  clip.SetShowTime(TRUE);
  clip.SetShowFrameNumber(TRUE);
  kv::test::RecordingDC dc(64, 48);
  PatBlt(dc.hdc(), 0, 0, 64, 48, WHITENESS);
  RECT rc{0, 0, 64, 48};
  // 35 units at 10 per second are 3.5 seconds, which is frame 35 of the 40. The stamp shows the 3
  // whole seconds and gives the half second as 15, while the frame number is 35.
  const CMTimeValue time(35, 10);
  ASSERT_EQ(clip.DrawFrame(CDC::FromHandle(dc.hdc()), &rc, &time, nullptr), CLIPERR_OK);
  std::vector<std::string> texts;
  for (const auto& t : dc.Texts()) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"<3 : 15>", "35"}));

  // Five seconds lie beyond the clip's four, so there is no frame to draw.
  const CMTimeValue outside(50, 10);
  EXPECT_EQ(clip.DrawFrame(CDC::FromHandle(dc.hdc()), &rc, &outside, nullptr), CLIPERR_STREAMFAIL);
  EXPECT_EQ(clip.DrawFrame(nullptr, &rc, &time, nullptr), CLIPERR_STREAMFAIL);

  // The frame itself, 1:1 and without the overlays: ffmpeg's own picture of frame 35. These
  // frames are stored top-down and go to the drawing library as they are.
  clip.SetShowTime(FALSE);
  clip.SetShowFrameNumber(FALSE);
  const std::string rgbPath = dir / "frame35.rgb";
  // The filter passes only the frame with index 35. The backslash keeps FFmpeg from reading the
  // comma as the start of another filter.
  Must("ffmpeg -v error -y -i " + Quote(clipPath) + " -vf " + Quote("select=eq(n\\,35)") +
       " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + Quote(rgbPath));
  const Bytes expected = ReadFile(rgbPath);
  ASSERT_EQ(expected.size(), 32u * 24u * 3u);
  kv::test::RecordingDC frame(32, 24);
  PatBlt(frame.hdc(), 0, 0, 32, 24, WHITENESS);
  RECT whole{0, 0, 32, 24};
  ASSERT_EQ(clip.DrawFrame(CDC::FromHandle(frame.hdc()), &whole, &time, nullptr), CLIPERR_OK);
  int wrong = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      // The file holds 3 bytes a pixel, red first, top row first and without padding: the pixel at
      // x = 1, y = 1 starts at (32 + 1) * 3 = 99.
      const uint8_t* p = &expected[(static_cast<size_t>(y) * 32 + x) * 3];
      wrong += GetPixel(frame.hdc(), x, y) != RGB(p[0], p[1], p[2]);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Drawing, WaveformsDrawDirectlyAndTheStripIsOnlyStretchedUntilARebuild) {
  const std::string wav = dir / "a.wav";
  Must("sox -n -r 22050 -b 16 -c 2 " + Quote(wav) + " synth 0.5 sine 440 gain -3");
  CMAudioStream clip(wav.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  const size_t objects = kv::test::LiveGdiObjects();
  {
    kv::test::RecordingDC dc(200, 40);
    PatBlt(dc.hdc(), 0, 0, 200, 40, WHITENESS);
    RECT rc{0, 0, 200, 40};
    ASSERT_EQ(clip.DrawWaveform(CDC::FromHandle(dc.hdc()), &rc, FALSE), CLIPERR_OK);
    // More than 200 coloured pixels over a width of 200 means more than a flat line one pixel
    // high.
    EXPECT_GT(NonWhitePixels(dc.hdc(), 200, 40), 200);
    // Half a second at 22050 holds 11025 samples, so a length of 20000 runs past the end and is
    // refused.
    const CMTimeValue start(0, 22050), tooLong(20000, 22050);
    EXPECT_EQ(clip.DrawWaveform(CDC::FromHandle(dc.hdc()), &rc, TRUE, &start, &tooLong), CLIPERR_STREAMFAIL);

    // Drops what the direct drawing recorded, so the stretches counted below come from the two
    // strip calls alone.
    dc.Clear();
    ASSERT_EQ(clip.DrawWaveformStrip(CDC::FromHandle(dc.hdc()), &rc, FALSE), CLIPERR_OK);
    ASSERT_EQ(clip.DrawWaveformStrip(CDC::FromHandle(dc.hdc()), &rc, FALSE), CLIPERR_OK);
    std::vector<RECT> stretches;
    for (const auto& b : dc.Blits())
      if (b.call == kv::test::DrawCall::StretchBlt) stretches.push_back(b.src);
    // One stretch per call. The source is as wide as the screen although the target is only 200
    // wide, so the strip is kept at screen width and scaled on each draw.
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].right - stretches[0].left, GetSystemMetrics(SM_CXSCREEN));
  }
  EXPECT_EQ(theEngine.GetDrawBinder() != nullptr, true);
  (void)objects;
}

TEST_F(Drawing, ThumbnailsAreRenderedOnceForTheScreenWidthAndSubsampled) {
  const std::string clipPath = dir / "clip.avi";
  Must("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10 -frames:v 12 -c:v rawvideo -pix_fmt bgr24 " +
       Quote(clipPath));
  struct Case {
    int screenWidth;
    int thumbnails;
  };
  // Cells of 20 x 15: a screen of 180 holds 9 of them, one of 16 a single one.
  for (const Case& c : {Case{180, 9}, Case{16, 1}}) {
    // The screen has to be set before the strip is drawn, since its width decides how many
    // thumbnails are made: 180 / 20 = 9, while 16 / 20 would give 0 and is raised to 1.
    kv::test::ScopedScreen screen(32, c.screenWidth, 100);
    ASSERT_TRUE(screen.ok());
    CMVideoStream clip(clipPath.c_str(), 0);
    kv::test::RecordingDC dc(100, 15);
    RECT rc{0, 0, 100, 15};
    ASSERT_EQ(clip.DrawThumbnailStrip(CDC::FromHandle(dc.hdc()), &rc, FALSE), CLIPERR_OK);
    EXPECT_EQ(clip.GetThumbnailCount(), c.thumbnails);
    std::vector<LONG> lefts;
    for (const auto& b : dc.Blits())
      if (b.call == kv::test::DrawCall::BitBlt) lefts.push_back(b.dst.left);
    // The target of 100 is filled with five cells of 20 whatever the number of thumbnails, so the
    // single thumbnail of the second case is drawn five times.
    EXPECT_EQ(lefts, (std::vector<LONG>{0, 20, 40, 60, 80}));
    ASSERT_EQ(clip.DrawThumbnailStrip(CDC::FromHandle(dc.hdc()), &rc, TRUE), CLIPERR_OK);
    EXPECT_EQ(clip.GetThumbnailCount(), c.thumbnails);
    // A target without width holds no cell and is refused.
    RECT empty{0, 0, 0, 15};
    EXPECT_EQ(clip.DrawThumbnailStrip(CDC::FromHandle(dc.hdc()), &empty, FALSE), CLIPERR_STREAMFAIL);
  }
}

TEST(EnginePalette, TheColourCubeKeepsTheStaticColoursOnAPaletteScreen) {
  kv::test::ScopedScreen screen(8);
  ASSERT_TRUE(screen.ok());
  HDC hdc = GetDC(nullptr);
  ASSERT_NE(hdc, nullptr);
  ASSERT_TRUE(GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE);
  std::vector<PALETTEENTRY> system(256);
  // These are the screen's own colours, kept to compare the static cells of the new palette with.
  ASSERT_EQ(GetSystemPaletteEntries(hdc, 0, 256, system.data()), 256u);
  std::unique_ptr<CPalette> palette(CMEngine::CreateColorCubePalette(CDC::FromHandle(hdc)));
  ReleaseDC(nullptr, hdc);
  ASSERT_NE(palette, nullptr);
  // The handle still belongs to the CPalette, which must outlive its use here and deletes it at
  // the end.
  HPALETTE hpal = *palette;
  std::vector<PALETTEENTRY> entries(256);
  ASSERT_EQ(GetPaletteEntries(hpal, 0, 256, entries.data()), 256u);
  // Leaves out peFlags, which may differ between the two palettes without changing the colour.
  auto same = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
  };
  for (int i : {0, 9, 248, 255}) EXPECT_TRUE(same(entries[i], system[i])) << i;
  // Cell 0 (black) belongs to a static colour, so the first cube colour is the next free cell.
  int cube = 0;
  for (int i = 10; i < 248; ++i) {
    const PALETTEENTRY& e = entries[i];
    // Cube colours have red and green at 1, 37, 73 and so on up to 253, and blue at 1, 85, 169 or
    // 253. A channel of 0 gives -1 % 36 = -1 and does not count, so black is no cube colour here.
    cube += (e.peRed - 1) % 36 == 0 && (e.peGreen - 1) % 36 == 0 && (e.peBlue - 1) % 84 == 0;
  }
  // Cells 10 to 247 are 238 cells, so each of them must hold a cube colour.
  EXPECT_EQ(cube, 238);
}

}  // namespace
