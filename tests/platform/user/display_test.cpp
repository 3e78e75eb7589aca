// The presenter on a real X display (run under xvfb-run): the window appears, a click sent through
// X input reaches the window procedure, and a screenshot of the X screen shows the same pixels as
// the screen surface.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/module.h"
#include "platform/screen/presenter/presenter.h"
#include "platform/screen/screen.h"
#include "platform/testsupport/screen_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/user.h"
#include "tests/platform/user/icon_pictures.h"

namespace kv::test {
namespace {

bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// Pumps messages and the presenter on the real clock until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    kv::screen::PumpPresenter(10);
    if (done()) return true;
  }
  return false;
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display: this test runs under xvfb-run";
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick's import missing";
    kv::screen::PresenterOptions options;
    options.title = "kv display test";
    options.x = 0;
    options.y = 0;
    options.resizable = false;
    if (!kv::screen::StartPresenter(options)) GTEST_SKIP() << "SDL could not open a window on this display";
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvdisplayXXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    ASSERT_TRUE(mkdtemp(buf.data())) << pattern;
    dir_ = buf.data();
  }
  void TearDown() override {
    kv::screen::StopPresenter();
    if (!dir_.empty()) system(("rm -rf '" + dir_ + "'").c_str());
  }

  MessageLog log;  // outlives the windows, which go with wm
  ScopedWindowManager wm;
  std::string dir_;
};

TEST_F(Display, ClickThroughXAndScreenshotMatchTheSurface) {
  RegisterRecorderClass();
  HWND w = CreateRecorder(&log, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 300, 200);
  ASSERT_TRUE(w);
  HWND child = CreateRecorder(&log, "child", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 120, 60, w, 1);
  ASSERT_TRUE(child);

  // The presenter's window is mapped at the top-left of the X screen.
  std::string id;
  ASSERT_TRUE(PumpUntil(
      [&] {
        id = Shell("xdotool search --name 'kv display test' 2>/dev/null | head -n 1");
        return !id.empty();
      },
      10000))
      << "the presenter's window did not appear";
  id.erase(id.find_last_not_of("\n") + 1);
  std::string geometry = Shell("xdotool getwindowgeometry --shell " + id);
  int wx = 0, wy = 0, ww = 0, wh = 0;
  for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
    size_t at = geometry.find(key);
    ASSERT_NE(at, std::string::npos) << geometry;
    int v = atoi(geometry.c_str() + at + strlen(key));
    if (key[0] == 'X') wx = v;
    if (key[0] == 'Y') wy = v;
    if (key[0] == 'W') ww = v;
    if (key[0] == 'H') wh = v;
  }
  EXPECT_EQ(ww, kv::screen::Width());
  EXPECT_EQ(wh, kv::screen::Height());

  // A click through X lands in the child, in its client coordinates.
  POINT target{30, 25};
  ClientToScreen(child, &target);
  log.Clear();
  Shell("xdotool mousemove " + std::to_string(wx + target.x) + " " + std::to_string(wy + target.y) + " click 1");
  bool clicked = PumpUntil(
      [&] {
        bool down = false, up = false;
        for (const auto& m : log.Messages()) {
          if (m.hwnd == child && m.message == WM_LBUTTONDOWN && m.lParam == MAKELPARAM(30, 25)) down = true;
          if (m.hwnd == child && m.message == WM_LBUTTONUP) up = true;
        }
        return down && up;
      },
      10000);
  EXPECT_TRUE(clicked) << log.Compare({});

  // Let everything paint and reach the display, then compare the X screen with the surface.
  PumpUntil([] { return false; }, 300);
  std::string raw = dir_ + "/screen.rgb";
  std::string cmd = "import -window root -crop " + std::to_string(ww) + "x" + std::to_string(wh) + "+" +
                    std::to_string(wx) + "+" + std::to_string(wy) + " -depth 8 rgb:'" + raw + "'";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream in(raw, std::ios::binary);
  std::vector<unsigned char> px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(px.size(), (size_t)ww * wh * 3);
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < wh; ++y) {
    for (int x = 0; x < ww; ++x) {
      const unsigned char* p = &px[((size_t)y * ww + x) * 3];
      uint32_t got = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (got != ScreenPixel(x, y)) {
        if (!differ++) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY;
  // The screenshot is not all one colour: the window and its frame are on it.
  EXPECT_NE(ScreenPixel(150, 150), ScreenPixel(50, 50));
}

TEST_F(Display, AModuleCursorShowsAsItsImageAndAStockCursorAsItsShape) {
  HCURSOR own = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(icontest::kCursor));
  ASSERT_TRUE(own);
  SetCursor(own);
  kv::screen::PresenterCursorState state = kv::screen::PresenterCursor();
  EXPECT_EQ(state.stockId, 0);
  EXPECT_EQ(state.imageKey, HandleToWord(own));
  EXPECT_TRUE(state.shown);

  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  state = kv::screen::PresenterCursor();
  EXPECT_EQ(state.stockId, 32515);
  EXPECT_EQ(state.imageKey, 0u);

  ShowCursor(FALSE);
  EXPECT_FALSE(kv::screen::PresenterCursor().shown);
  ShowCursor(TRUE);
  SetCursor(own);
  EXPECT_EQ(kv::screen::PresenterCursor().imageKey, HandleToWord(own));
  SetCursor(nullptr);
  EXPECT_FALSE(kv::screen::PresenterCursor().shown);
}

}  // namespace
}  // namespace kv::test
