// The screen surface: depth and size settings, and screenshots read back by ImageMagick.
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi.h"
#include "platform/screen/screenshot.h"
#include "platform/testsupport/screen_seam.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Owns a temporary directory for the length of a test. An empty path_ means that mkdtemp failed,
// and the destructor then removes nothing.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kvscreen-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// ImageMagick's reading of an image as raw 8-bit RGB.
std::vector<uint8_t> ReadWithImageMagick(const std::string& image, const std::string& raw) {
  // The rgb: prefix makes convert write bare pixels, three bytes each with no header, which can be
  // compared byte by byte with the screen.
  std::string cmd = "convert '" + image + "' -depth 8 'rgb:" + raw + "' 2>/dev/null";
  // An empty result stands for failure; it cannot equal the 37 x 23 x 3 = 2553 bytes the test
  // wants.
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// Draws on a white ground so that a shot has hard edges and several colours. Blue comes after red
// and covers their overlap, x 10 to 19 and y 5 to 8. The line runs from corner to corner of a 37 x
// 23 screen.
void DrawSomething() {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 0, 0, 1024, 1024, WHITENESS);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 128));
  RECT a{2, 3, 20, 9}, b{10, 5, 30, 20};
  FillRect(dc, &a, red);
  FillRect(dc, &b, blue);
  MoveTo(dc, 0, 22);
  LineTo(dc, 36, 0);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteDC(dc);
}

TEST(Screen, DepthAndSize) {
  EXPECT_EQ(screen::Depth(), 32);
  EXPECT_EQ(screen::Width(), 1024);
  EXPECT_EQ(screen::Height(), 768);
  EXPECT_FALSE(screen::SetDepth(16));
  EXPECT_FALSE(screen::SetSize(0, 10));
  {
    // The former mode comes back when s goes out of scope, which the two checks after the block
    // rely on.
    ScopedScreen s(8, 64, 48);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(screen::IsPaletteDevice());
    auto surface = screen::GetSurface();
    EXPECT_EQ(surface->Format(), screen::PixelFormat::Index8);
    EXPECT_EQ(surface->Width(), 64);
    EXPECT_EQ(surface->Table(), screen::GetSystemPalette().table);
  }
  EXPECT_EQ(screen::GetSurface()->Format(), screen::PixelFormat::Rgb32);
  EXPECT_EQ(screen::Width(), 1024);
}

class Screenshot : public ::testing::TestWithParam<int> {};

TEST_P(Screenshot, PngAndBmpReadBackByImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // A width of 37 is no multiple of 4, so BMP rows need padding: 37 bytes at 8 bits would take 40.
  ScopedScreen s(GetParam(), 37, 23);
  DrawSomething();
  std::vector<uint8_t> want;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      // ScreenPixel gives 0xRRGGBB, so the shifts by 16, 8 and 0 yield the bytes in raw RGB order:
      // 0xFF0000 becomes FF 00 00.
      uint32_t rgb = ScreenPixel(x, y);
      want.insert(want.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
  // This point is in the red rectangle, above the blue one and off the line. It shows that
  // something was drawn, as two blank images would also match.
  EXPECT_EQ(ScreenPixel(5, 4), 0xFF0000u);
  TempDir dir;
  // The capitals in the second name check that the extension is matched without regard to case.
  for (const char* name : {"shot.png", "shot.BMP"}) {
    ASSERT_TRUE(SaveScreenshot(dir.File(name))) << name;
    EXPECT_EQ(ReadWithImageMagick(dir.File(name), dir.File("raw")), want) << name;
  }
  // The format follows the name.
  std::ifstream png(dir.File("shot.png"), std::ios::binary), bmp(dir.File("shot.BMP"), std::ios::binary);
  char p[4] = {}, b[2] = {};
  png.read(p, 4);
  bmp.read(b, 2);
  // The first byte of a PNG file is 0x89, so the letters start at the second.
  EXPECT_EQ(std::string(p + 1, 3), "PNG");
  EXPECT_EQ(std::string(b, 2), "BM");
  EXPECT_FALSE(SaveScreenshot(dir.File("missing/dir/shot.png")));
}

INSTANTIATE_TEST_SUITE_P(Depths, Screenshot, ::testing::Values(32, 8));

TEST(Screen, DrawingMarksChangedRectangles) {
  ScopedScreen s(32, 50, 50);
  auto surface = screen::GetSurface();
  EXPECT_EQ(surface->TakeDirty().right, 0);
  uint64_t changes = surface->ChangeCount();
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 10, 12, 5, 6, WHITENESS);
  PatBlt(dc, 40, 45, 100, 100, WHITENESS);
  // One rectangle covers both fills: it starts at the first one's corner, 10, 12, and the second,
  // which would reach 140, 145, is cut off at the 50 x 50 surface.
  RECT d = surface->TakeDirty();
  EXPECT_EQ(d.left, 10);
  EXPECT_EQ(d.top, 12);
  EXPECT_EQ(d.right, 50);
  EXPECT_EQ(d.bottom, 50);
  EXPECT_GT(surface->ChangeCount(), changes);
  DeleteDC(dc);
}

}  // namespace
}  // namespace kv::test
