// The "MicroScroll" spin button: loading registers it, clicks step its associate, holding a half
// repeats on the virtual clock, the release ends with SB_ENDSCROLL.
#include "platform/muscroll/muscroll.h"

#include "platform/kernel/module.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

// A parent window with a child named edit and the spin beside it, all used through the message
// log. The spin starts without an associate, so a test that wants edit to get the codes sends
// MSM_SETASSOCIATE first.
class MicroScroll : public UserTest {
 protected:
  MicroScroll() {
    // This has to come before CreateWindow, since loading the library is what registers the spin's
    // class.
    lib = LoadLibrary("MUSCROLL.DLL");
    parent = TopLevel("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    edit = Child("edit", parent, 1049, 10, 10, 80, 20);
    spin = CreateWindow(MICROSCROLL_CLASS, "", WS_CHILD | WS_VISIBLE, 90, 10, 16, 20, parent, (HMENU)1052, nullptr,
                        nullptr);
    PumpMessages();
    // Creating the windows may record messages too; each test starts with an empty log.
    log.Clear();
  }
  ~MicroScroll() override {
    // The spin goes with its parent, and so before the library that registered its class.
    DestroyWindow(parent);
    // A value below 32 is LoadLibrary's error code and not a module that could be freed.
    if ((uintptr_t)lib >= 32) FreeLibrary(lib);
  }
  // The WM_VSCROLL codes each window received, as "name:code".
  std::vector<std::string> Scrolls() {
    std::vector<std::string> out;
    for (const RecordedMessage& m : log.Messages()) {
      if (m.message != WM_VSCROLL) continue;
      // The high word of lParam names the spin that sent the code, and the low word stays 0.
      EXPECT_EQ(HIWORD(m.lParam), HandleToWord(spin));
      EXPECT_EQ(LOWORD(m.lParam), 0);
      out.push_back(log.NameOf(m.hwnd) + ":" + std::to_string(m.wParam));
    }
    // Reading empties the log, so each call reports only what came since the last one, and an
    // empty list means silence in that interval.
    log.Clear();
    return out;
  }
  // The spin is 20 high, so y 4 falls in the upper half and y 15 in the lower.
  POINT Up() { return ScreenPoint(spin, 8, 4); }
  POINT Down() { return ScreenPoint(spin, 8, 15); }

  HINSTANCE lib = nullptr;
  HWND parent = nullptr, edit = nullptr, spin = nullptr;
};

using Codes = std::vector<std::string>;

TEST_F(MicroScroll, LoadingRegistersTheClass) {
  ASSERT_GE((uintptr_t)lib, 32u);
  ASSERT_NE(spin, nullptr);
  WNDCLASS wc;
  EXPECT_TRUE(GetClassInfo(nullptr, MICROSCROLL_CLASS, &wc));
  EXPECT_EQ(GetModuleHandle("MUSCROLL.DLL"), lib);
}

TEST_F(MicroScroll, ClicksStepTheAssociateOrTheParent) {
  Click(Up());
  PumpMessages();
  // 0 is SB_LINEUP, 1 is SB_LINEDOWN and 8 is SB_ENDSCROLL: one click gives a step and then the
  // end code.
  EXPECT_EQ(Scrolls(), (Codes{"parent:0", "parent:8"}));  // no associate yet
  EXPECT_EQ(SendMessage(spin, MSM_SETASSOCIATE, (WPARAM)HandleToWord(edit), 0), 0);
  Click(Up());
  Click(Down());
  PumpMessages();
  EXPECT_EQ(Scrolls(), (Codes{"edit:0", "edit:8", "edit:1", "edit:8"}));
  EXPECT_EQ(GetCapture(), nullptr);
  // A disabled spin does nothing.
  EnableWindow(spin, FALSE);
  Click(Down());
  PumpMessages();
  EXPECT_EQ(Scrolls(), Codes{});
}

TEST_F(MicroScroll, HoldingRepeatsOnTheClock) {
  SendMessage(spin, MSM_SETASSOCIATE, (WPARAM)HandleToWord(edit), 0);
  MouseDown(Down());
  PumpMessages();
  EXPECT_EQ(Scrolls(), (Codes{"edit:1"}));
  // Stopping one unit short and then adding it pins the first repeat to exactly MSM_REPEATDELAY
  // after the press.
  clock.Advance(MSM_REPEATDELAY - 1);
  PumpMessages();
  EXPECT_EQ(Scrolls(), Codes{});
  clock.Advance(1);
  PumpMessages();
  EXPECT_EQ(Scrolls(), (Codes{"edit:1"}));
  for (int i = 0; i < 3; ++i) {
    // Pumping after each advance handles one repeat before the next falls due, so three rates give
    // three codes.
    clock.Advance(MSM_REPEATRATE);
    PumpMessages();
  }
  EXPECT_EQ(Scrolls(), (Codes{"edit:1", "edit:1", "edit:1"}));
  // Off the half held down the repeat pauses, and goes on when the cursor comes back.
  MouseMove(Up());
  clock.Advance(MSM_REPEATRATE);
  PumpMessages();
  EXPECT_EQ(Scrolls(), Codes{});
  MouseMove(Down());
  clock.Advance(MSM_REPEATRATE);
  PumpMessages();
  EXPECT_EQ(Scrolls(), (Codes{"edit:1"}));
  MouseUp(Down());
  PumpMessages();
  EXPECT_EQ(Scrolls(), (Codes{"edit:8"}));
  clock.Advance(5 * MSM_REPEATRATE);
  PumpMessages();
  EXPECT_EQ(Scrolls(), Codes{});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MicroScroll, LosingTheCaptureEndsTheRepeat) {
  SendMessage(spin, MSM_SETASSOCIATE, (WPARAM)HandleToWord(edit), 0);
  MouseDown(Up());
  PumpMessages();
  SetCapture(parent);  // someone else takes the mouse
  clock.Advance(MSM_REPEATDELAY);
  PumpMessages();
  // The 0 comes from the press and the 8 from the lost capture, as the button is still down. No
  // repeat follows although the delay has run out.
  EXPECT_EQ(Scrolls(), (Codes{"edit:0", "edit:8"}));
  ReleaseCapture();
  // The scroll has already ended, so the late release must not send a second 8.
  MouseUp(Up());
  clock.Advance(MSM_REPEATDELAY);
  PumpMessages();
  EXPECT_EQ(Scrolls(), Codes{});
}

}  // namespace
}  // namespace kv::test
