// Injected input: mouse messages with capture and key state, double clicks on the clock, keys
// and characters, mouse activation, disabled windows, the caption drag.
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

class Input : public UserTest {};

TEST_F(Input, DragWithCaptureKeepsStateInStep) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
  PumpMessages();
  // Taken inside the handler, so key state and cursor are what the window procedure sees for each
  // message, not what is left after the pump.
  struct Seen {
    UINT msg;
    WPARAM flags;
    int x, y;
    bool keyDown, asyncDown, shiftDown;
    POINT cursor;
  };
  std::vector<Seen> seen;
  SetRecorderHandler(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    // Only mouse messages are stored; the count of four asserted below depends on this filter.
    if (m < WM_MOUSEFIRST || m > WM_MOUSELAST) return std::nullopt;
    POINT c;
    GetCursorPos(&c);
    // The halves of lParam are signed: -30 arrives as 0xFFE2, which without the int16_t cast would
    // compare as 65506.
    seen.push_back({m, wp, (int16_t)LOWORD(lp), (int16_t)HIWORD(lp), GetKeyState(VK_LBUTTON) < 0,
                    GetAsyncKeyState(VK_LBUTTON) < 0, GetKeyState(VK_SHIFT) < 0, c});
    // The second move and the release lie outside the 200 by 100 window, so without the capture
    // they would not reach this handler.
    if (m == WM_LBUTTONDOWN) SetCapture(h);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return 0;
  });
  KeyDown(VK_SHIFT);
  MouseDown(ScreenPoint(w, 10, 10));
  // The button is down for GetAsyncKeyState at once, for GetKeyState once the message is read.
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  MouseMove(ScreenPoint(w, 50, 20));
  MouseMove(ScreenPoint(w, 250, -30));  // outside: still to the capturing window
  MouseUp(ScreenPoint(w, 260, -40));
  KeyUp(VK_SHIFT);
  PumpMessages();
  // One press, two moves and one release: the moves must stay separate messages although both were
  // queued before anything was read.
  ASSERT_EQ(seen.size(), 4u);
  const WPARAM down = MK_LBUTTON | MK_SHIFT;
  EXPECT_EQ(seen[0].msg, (UINT)WM_LBUTTONDOWN);
  EXPECT_EQ(seen[0].flags, down);  // exactly 5
  EXPECT_EQ(seen[1].msg, (UINT)WM_MOUSEMOVE);
  EXPECT_EQ(seen[1].flags, down);
  EXPECT_EQ(seen[1].x, 50);
  EXPECT_EQ(seen[2].x, 250);
  EXPECT_EQ(seen[2].y, -30);
  EXPECT_EQ(seen[3].msg, (UINT)WM_LBUTTONUP);
  // The flags of a release describe the state after it, so MK_LBUTTON is gone, while Shift, let go
  // later in the queue, is still set.
  EXPECT_EQ(seen[3].flags, (WPARAM)MK_SHIFT);
  EXPECT_EQ(seen[3].x, 260);
  EXPECT_EQ(seen[3].y, -40);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(seen[i].keyDown) << i;
    EXPECT_TRUE(seen[i].shiftDown) << i;
  }
  EXPECT_FALSE(seen[3].keyDown);
  // GetCursorPos follows the input as it arrives: every message saw the last point.
  EXPECT_EQ(seen[0].cursor.x, 100 + 260);
  // The pop-up's client origin is at (100, 100), so the release at (260, -40) is (360, 60) on the
  // screen, although this entry is the press at (10, 10).
  EXPECT_EQ(seen[0].cursor.y, 100 - 40);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(Input, CaptureChangesSendNothing) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  // Drops the messages of creation and activation, so that the empty list below covers just the
  // two capture calls.
  log.Clear();
  EXPECT_EQ(SetCapture(w), nullptr);
  EXPECT_EQ(GetCapture(), w);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  Expect({});
  // WM_CANCELMODE's default releases a capture the window holds.
  SetCapture(w);
  SendMessage(w, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, PollingLoopsSeeInputThroughYield) {
  // A drag loop in the style of a slider: Yield, then read the button and the cursor. The yield
  // hook plays the user's hand.
  POINT start{300, 300};
  // The loop tests the button before its first Yield, so without this earlier press it would make
  // no turn at all.
  MouseDown(start);
  std::vector<POINT> script = {{310, 300}, {320, 305}, {330, 310}};
  size_t step = 0;
  // The first three calls move the cursor, the fourth releases the button at the last point. No
  // message is pumped in this test, so the loop sees the input purely through the asynchronous
  // state.
  SetYieldHook([&] {
    if (step < script.size())
      MouseMove(script[step]);
    else
      MouseUp(script.back());
    ++step;
  });
  std::vector<LONG> xs;
  int turns = 0;
  // The limit of 100 turns ends the test with a failed comparison, not a hang, if the release is
  // never seen.
  while (GetAsyncKeyState(VK_LBUTTON) < 0 && turns++ < 100) {
    Yield();
    POINT pt;
    GetCursorPos(&pt);
    xs.push_back(pt.x);
  }
  // The cursor is read after each Yield, so the turn that releases the button still records a
  // position: 330 appears twice.
  EXPECT_EQ(xs, (std::vector<LONG>{310, 320, 330, 330}));
  // The hook refers to script and step in this stack frame, so it has to go before the function
  // returns.
  SetYieldHook(nullptr);
}

TEST_F(Input, AsyncKeyStateLatchesPresses) {
  KeyDown(VK_SPACE);
  KeyUp(VK_SPACE);
  // Bit 0 is the latch and the query itself clears it, which is why the same call on the next line
  // gives 0.
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 1);  // pressed since the last query, up now
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
  KeyDown(VK_SPACE);
  // The result is a signed 16-bit value: 0x8001 widens to -32767, so the mask is needed before
  // comparing with 32769.
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0xFFFF, 0x8001);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0xFFFF, 0x8000);
  KeyUp(VK_SPACE);
}

TEST_F(Input, DoubleClicksFollowTheClock) {
  struct Case {
    const char* what;
    DWORD gap;
    int dx;
    bool dblclks;
    // The message expected for the second press, which is the third button message of the two
    // clicks.
    UINT third;
  };
  // The pairs sit on both sides of each limit: a gap of 499 still doubles and 500 does not, a
  // shift of 2 pixels still doubles and 3 does not.
  const std::vector<Case> cases = {
      {"quick", 100, 0, true, WM_LBUTTONDBLCLK},       {"just in time", 499, 0, true, WM_LBUTTONDBLCLK},
      {"too slow", 500, 0, true, WM_LBUTTONDOWN},      {"moved within", 100, 2, true, WM_LBUTTONDBLCLK},
      {"moved too far", 100, 3, true, WM_LBUTTONDOWN}, {"class without CS_DBLCLKS", 100, 0, false, WM_LBUTTONDOWN},
  };
  // The zeroed style leaves out CS_DBLCLKS, so windows of this class get a plain WM_LBUTTONDOWN
  // for a quick second press.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "NoDoubleClicks";
  // Registered once, ahead of the loop, because a second registration of the same name would fail.
  RegisterClass(&wc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    if (!c.dblclks) {
      // Same recorder, other class: subclass a plain window.
      DestroyWindow(w);
      w = CreateWindow("NoDoubleClicks", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
      // A window procedure must be a plain function pointer, so the lambda cannot capture the log.
      // A static needs no capture and carries the pointer instead.
      static MessageLog* target;
      // Assigned apart from the declaration: a static initialiser runs once and would keep
      // pointing at the log of an earlier run of this test.
      target = &log;
      SetWindowLongPtr(
          w, GWL_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            target->Record(h, m, wp, lp);
            return DefWindowProc(h, m, wp, lp);
          });
      log.Name(w, "w");
    }
    PumpMessages();
    log.Clear();
    Click(ScreenPoint(w, 20, 20));
    // Both clicks are queued before the pump, so the gap must come from the time of the input.
    // Measured when the messages are read it would be 0 in every case.
    clock.Advance(c.gap);
    Click(ScreenPoint(w, 20 + c.dx, 20));
    PumpMessages();
    std::vector<ExpectedMessage> expected = {
        {WM_MOUSEACTIVATE, kOptional}, {WM_LBUTTONDOWN}, {WM_LBUTTONUP}, {c.third}, {WM_LBUTTONUP}};
    std::string diff = log.Compare(expected);
    EXPECT_EQ(diff, "");
    DestroyWindow(w);
  }
  // A third quick click starts again.
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  log.Clear();
  // Each click follows the last by 50, well inside the limit, so the third is a plain press just
  // because the double click has used up the pair before it.
  for (int i = 0; i < 3; ++i) {
    Click(ScreenPoint(w, 5, 5));
    clock.Advance(50);
  }
  PumpMessages();
  Expect({{WM_LBUTTONDOWN}, {WM_LBUTTONUP}, {WM_LBUTTONDBLCLK}, {WM_LBUTTONUP}, {WM_LBUTTONDOWN}, {WM_LBUTTONUP}});
}

TEST_F(Input, KeysAndCharacters) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  // Keys go to the focus window; without focus they would arrive as system keys and none of the
  // messages below would match.
  ASSERT_EQ(GetFocus(), w);
  log.Clear();
  KeyDown('A');
  KeyDown('A');  // held: the repeat has the previous-state bit
  KeyUp('A');
  PumpMessages();
  // In lParam the low word is the repeat count, bit 30 the previous state and bit 31 the release:
  // 0x40000001 is a repeat, 0xC0000001 the release of a held key. Shift is up, so key 'A' gives
  // the character 'a'.
  Expect({{WM_KEYDOWN, kWParam | kLParam, 'A', 0x00000001},
          {WM_CHAR, kWParam, 'a'},
          {WM_KEYDOWN, kWParam | kLParam, 'A', 0x40000001},
          {WM_CHAR, kWParam, 'a'},
          {WM_KEYUP, kWParam | kLParam, 'A', (LPARAM)(DWORD)0xC0000001}});
  TypeText("Hi! 1.5");
  PumpMessages();
  std::string typed;
  // The two characters checked above must have left the log by now, or the text would read "aaHi!
  // 1.5".
  for (const auto& m : log.Messages())
    if (m.message == WM_CHAR) typed += (char)m.wParam;
  EXPECT_EQ(typed, "Hi! 1.5");
  log.Clear();
  // With Alt held keys are system keys; Alt+F4 closes the window.
  KeyDown(VK_MENU);
  // The default handling turns this system key into WM_SYSCOMMAND with SC_CLOSE and then WM_CLOSE,
  // which destroys the window within the one pump.
  KeyDown(VK_F4);
  PumpMessages();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Input, KeysGoToTheActiveWindowWithoutFocus) {
  TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  // With no focus window the active window gets the keys, and as system keys even though Alt is
  // up; hence WM_SYSKEYDOWN below for a plain B.
  SetFocus(nullptr);
  log.Clear();
  PressKey('B');
  PumpMessages();
  // WM_SYSCHAR asks for the menu (SC_KEYMENU) once the menu code is in.
  Expect({{WM_SYSKEYDOWN, kWParam, 'B', 0, "w"},
          {WM_SYSCHAR, kOptional},
          {WM_SYSCOMMAND, kOptional},
          {WM_SYSKEYUP, kWParam, 'B', 0, "w"}});
}

TEST_F(Input, ClickActivatesAnInactiveWindow) {
  HWND a = TopLevel("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = TopLevel("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  PumpMessages();
  // The window created last is active, so the click on a is a real change of activation.
  ASSERT_EQ(GetActiveWindow(), b);
  log.Clear();
  Click(ScreenPoint(a, 10, 10));
  PumpMessages();
  // The order matters: the window is asked first, b is deactivated before a is activated, the
  // focus follows the activation, and the click itself arrives last.
  Expect({{WM_MOUSEACTIVATE, kWParam | kLParam, (WPARAM)a, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "a"},
          {WM_NCACTIVATE, kWParam, FALSE, 0, "b"},
          {WM_ACTIVATE, kWParam, WA_INACTIVE, 0, "b"},
          {WM_WINDOWPOSCHANGING, 0, 0, 0, "a"},
          {WM_WINDOWPOSCHANGED, 0, 0, 0, "a"},
          {WM_NCACTIVATE, kWParam, TRUE, 0, "a"},
          {WM_ACTIVATE, kWParam, WA_CLICKACTIVE, 0, "a"},
          {WM_KILLFOCUS, 0, 0, 0, "b"},
          {WM_SETFOCUS, 0, 0, 0, "a"},
          {WM_LBUTTONDOWN, 0, 0, 0, "a"},
          {WM_LBUTTONUP, 0, 0, 0, "a"},
          {WM_PAINT, kOptional},
          {WM_ERASEBKGND, kOptional}});
  EXPECT_EQ(GetActiveWindow(), a);
  // MA_NOACTIVATEANDEAT: neither activation nor the click.
  SetRecorderHandler(b, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    return std::nullopt;
  });
  log.Clear();
  // The release waits until after the checks, so that the log holds nothing but the question put
  // to b.
  MouseDown(ScreenPoint(b, 10, 10));
  PumpMessages();
  Expect({{WM_MOUSEACTIVATE, 0, 0, 0, "b"}});
  EXPECT_EQ(GetActiveWindow(), a);
  MouseUp(ScreenPoint(b, 10, 10));
}

TEST_F(Input, MouseMessagesFindTheWindowUnderThePoint) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Child("child", top, 1, 50, 50, 100, 50);
  HWND off = Child("off", top, 2, 200, 50, 50, 50);
  EnableWindow(off, FALSE);
  PumpMessages();
  log.Clear();
  // The child starts at (50, 50), so (60, 60) in the parent is (10, 10) in the child.
  Click(ScreenPoint(top, 60, 60));   // inside the child: its client coordinates
  Click(ScreenPoint(top, 210, 60));  // inside the disabled child: the parent gets it
  PumpMessages();
  Expect({{WM_LBUTTONDOWN, kLParam, 0, MAKELPARAM(10, 10), "child"},
          {WM_LBUTTONUP, 0, 0, 0, "child"},
          {WM_LBUTTONDOWN, kLParam, 0, MAKELPARAM(210, 60), "top"},
          {WM_LBUTTONUP, 0, 0, 0, "top"}});
  // WindowFromPoint takes screen coordinates and passes over disabled windows;
  // ChildWindowFromPoint below takes client coordinates of the parent and does not.
  EXPECT_EQ(WindowFromPoint(ScreenPoint(top, 60, 60)), child);
  EXPECT_EQ(WindowFromPoint(ScreenPoint(top, 210, 60)), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{210, 60}), off);  // it finds disabled ones
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
  // A point in the parent but in no child gives the parent itself; a point outside the parent
  // gives null.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), nullptr);
}

TEST_F(Input, SetCursorFollowsTheHitTest) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  PumpMessages();
  RECT r;
  GetWindowRect(w, &r);
  struct Case {
    POINT pt;
    int cursor;
  };
  const std::vector<Case> cases = {
      {{r.left + 1, r.top + 100}, 32644},     // left frame: IDC_SIZEWE
      {{r.left + 150, r.bottom - 2}, 32645},  // bottom frame: IDC_SIZENS
      {{r.left + 1, r.top + 1}, 32642},       // corner: IDC_SIZENWSE
      {{r.left + 150, r.top + 100}, 32512},   // client: the class cursor, IDC_ARROW
  };
  for (const Case& c : cases) {
    // The cursor changes when the move is read from the queue, not when it is injected, so each
    // case needs its own pump.
    MouseMove(c.pt);
    PumpMessages();
    EXPECT_EQ(StockCursorId(CurrentCursor()), c.cursor) << c.pt.x << "," << c.pt.y;
  }
}

TEST_F(Input, CaptionDragMovesTheWindow) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  PumpMessages();
  RECT before;
  GetWindowRect(w, &before);
  // A point 12 pixels down should lie below the sizing frame and inside the caption; the hit test
  // that follows makes sure, since elsewhere the drag would do something else.
  POINT grip{before.left + 100, before.top + 12};
  ASSERT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
  int modalTurns = 0;
  SetModalHook([&](HWND) { ++modalTurns; });
  // The whole drag is queued in advance. The move loop then runs inside PumpMessages and ends when
  // it reads the release.
  Drag(grip, POINT{grip.x + 40, grip.y + 25}, 5);
  PumpMessages();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 25);
  EXPECT_EQ(after.right - after.left, 300);
  EXPECT_GT(modalTurns, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Dragging the right edge sizes it.
  POINT edge{after.right - 2, after.top + 100};
  // Two pixels inside the right edge is still the sizing frame; moving it by 30 widens 300 to 330
  // while the left edge stays.
  Drag(edge, POINT{edge.x + 30, edge.y}, 3);
  PumpMessages();
  RECT sized;
  GetWindowRect(w, &sized);
  EXPECT_EQ(sized.left, after.left);
  EXPECT_EQ(sized.right - sized.left, 330);
}

TEST_F(Input, DroppedFilesReachTheHook) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Starts null, so that the check before the pump can tell that the hook has not run yet.
  HWND target = nullptr;
  std::vector<std::string> got;
  kv::user::SetDropFilesHook([&](HWND h, POINT, const std::vector<std::string>& paths) {
    target = h;
    got = paths;
  });
  DropFiles(ScreenPoint(w, 5, 5), {"a.avi", "b.wav"});
  EXPECT_EQ(target, nullptr);  // with the other input, when the queue is read
  PumpMessages();
  EXPECT_EQ(target, w);
  EXPECT_EQ(got, (std::vector<std::string>{"a.avi", "b.wav"}));
}

}  // namespace
}  // namespace kv::test
