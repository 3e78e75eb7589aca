// A real dialog on a real X display (run under xvfb-run): a button pressed through X input ends
// the modal dialog with that button's id. Skips when there is no display or the X tools are
// missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/screen/presenter/presenter.h"
#include "platform/screen/screen.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/resdialog.h"

namespace kv::test {
namespace {

// Opens a modal dialog inside a presenter window and presses one of its buttons with a pointer
// click sent by an external X tool. The fixture skips the test unless the display, the tool and
// the window are all available. The click is sent from the modal hook, because DialogBoxIndirect
// holds the test body until the dialog ends. The press returns as WM_COMMAND, EndOnCommand ends
// the dialog with that id, and the test checks the id as the dialog's result.
constexpr int kSaveId = 1006;

bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// Gathers standard output in pieces of up to 255 characters. An empty string means no output or a
// command that could not start, and the hook then tries again on a later call.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// wParam is compared whole, so a command matches only when its high word, the notification code,
// is zero, as it is for a button click.
BOOL CALLBACK EndOnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL || wParam == kSaveId)) {
    EndDialog(hwnd, (int)wParam);
    return TRUE;
  }
  return FALSE;
}

class DialogDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display: this test runs under xvfb-run";
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool missing";
    kv::screen::PresenterOptions options;
    options.title = "kv dialog display test";
    options.x = 0;
    options.y = 0;
    options.resizable = false;
    if (!kv::screen::StartPresenter(options)) GTEST_SKIP() << "SDL could not open a window on this display";
  }
  // gtest also runs this after SetUp has skipped, so StopPresenter must accept a call with no
  // presenter started.
  void TearDown() override { kv::screen::StopPresenter(); }

  MessageLog log;  // outlives the windows, which go with wm
  ScopedWindowManager wm;
};

TEST_F(DialogDisplay, AButtonPressedThroughXEndsTheDialogWithItsId) {
  RegisterRecorderClass();
  HWND owner = CreateRecorder(&log, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400);
  ASSERT_TRUE(owner);
  kv::res::Dialog t(20, 20, 180, 60, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Caption("Editing Layout Options").Font(8, "MS Sans Serif");
  t.DefPushButton("Use Settings", IDOK, 6, 40, 56, 14);
  t.PushButton("Save Settings", kSaveId, 64, 40, 56, 14);
  t.PushButton("Cancel", IDCANCEL, 122, 40, 56, 14);
  std::vector<uint8_t> bytes = t.Serialize();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)bytes.size());
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);

  auto start = std::chrono::steady_clock::now();
  bool clicked = false;
  std::optional<std::chrono::steady_clock::time_point> seen;
  std::string failure;
  SetModalHook([&](HWND dlg) {
    // Without this limit a lost click would leave the modal loop running; -2 matches none of the
    // button ids.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
      failure = "the press never arrived";
      EndDialog(dlg, -2);
      return;
    }
    if (clicked || !IsWindowVisible(dlg)) return;
    std::string id = Shell("xdotool search --onlyvisible --name 'kv dialog display test' 2>/dev/null | head -n 1");
    if (id.empty()) return;  // not mapped yet
    // Give the presenter a moment to take the mapped window's input.
    if (!seen) seen = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - *seen < std::chrono::milliseconds(500)) return;
    id.erase(id.find_last_not_of("\n") + 1);
    std::string geometry = Shell("xdotool getwindowgeometry --shell " + id);
    size_t ax = geometry.find("X="), ay = geometry.find("Y=");
    if (ax == std::string::npos || ay == std::string::npos) return;
    int wx = atoi(geometry.c_str() + ax + 2), wy = atoi(geometry.c_str() + ay + 2);
    RECT r;
    GetWindowRect(GetDlgItem(dlg, kSaveId), &r);
    // Adds the X window's origin to the button's centre, one screen unit to one X pixel: an origin
    // of 10 and a button from 100 to 200 give 10 + 150 = 160.
    int x = wx + (r.left + r.right) / 2, y = wy + (r.top + r.bottom) / 2;
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    clicked = true;
  });
  int result = DialogBoxIndirect(nullptr, h, owner, EndOnCommand);
  // The hook holds references to locals of this test, so it must go before they do.
  SetModalHook(nullptr);
  GlobalFree(h);
  EXPECT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(result, kSaveId);
  // A modal dialog disables its owner while it runs and has to enable it again on the way out.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace kv::test
