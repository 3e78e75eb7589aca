// Sending, posting, reading the queue, timers on the virtual clock, and stale handles.
#include <functional>

#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

// Drives message delivery end to end and checks the result against a recorded log. The tests
// create recorder windows, clear the log to drop the creation messages, act, and then pump the
// queue before comparing. Time moves only through the fixture's virtual clock, so a timer fires
// when a test has advanced the clock far enough and then pumps. Each Expect covers what arrived
// since the previous one, which lets a test check several steps in a row without clearing again.
class Messages : public UserTest {};

// The value shows the whole path: a gets 1 and sends 2 to b, b sends 3 back to a, which answers
// 30. b passes 30 on unchanged and a adds 1, giving 31.
TEST_F(Messages, SendMessageIsSynchronousAndReentrant) {
  HWND a = TopLevel("a", WS_POPUP);
  HWND b = TopLevel("b", WS_POPUP);
  int depthSeen = 0, depth = 0;
  SetRecorderHandler(a, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) {
      // Raised only while the outer send is in progress, so the WM_USER + 2 branch can tell
      // whether it runs inside it.
      ++depth;
      LRESULT r = SendMessage(b, WM_USER + 1, w + 1, 0);  // b answers by calling back into a
      --depth;
      return r + 1;
    }
    if (m == WM_USER + 2) {
      depthSeen = depth;
      return (LRESULT)(w * 10);
    }
    return std::nullopt;
  });
  SetRecorderHandler(b, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return SendMessage(a, WM_USER + 2, w + 1, 0);
    return std::nullopt;
  });
  log.Clear();
  EXPECT_EQ(SendMessage(a, WM_USER, 1, 0), 31);
  EXPECT_EQ(depthSeen, 1);  // the nested send ran inside the outer one
  Expect({{WM_USER, kWParam, 1, 0, "a"}, {WM_USER + 1, kWParam, 2, 0, "b"}, {WM_USER + 2, kWParam, 3, 0, "a"}});
  EXPECT_FALSE(InSendMessage());  // sends within one task do not count
}

TEST_F(Messages, PostedMessagesKeepTheirOrder) {
  HWND a = TopLevel("a", WS_POPUP);
  HWND b = TopLevel("b", WS_POPUP);
  log.Clear();
  EXPECT_TRUE(PostMessage(a, WM_USER + 1, 1, 10));
  EXPECT_TRUE(PostMessage(b, WM_USER + 2, 2, 20));
  EXPECT_TRUE(PostMessage(a, WM_USER + 3, 3, 30));
  Expect({});
  // The pump returns how many messages it dispatched. Nothing reached the windows before this
  // call, which the empty Expect above proves.
  EXPECT_EQ(PumpMessages(), 3);
  Expect({{WM_USER + 1, kWParam | kLParam, 1, 10, "a"},
          {WM_USER + 2, kWParam | kLParam, 2, 20, "b"},
          {WM_USER + 3, kWParam | kLParam, 3, 30, "a"}});
}

// The queue starts as +1 for a, +2 for b, +3 for a, and each read below depends on what the
// earlier ones removed.
TEST_F(Messages, PeekMessageFiltersAndKeeps) {
  HWND a = TopLevel("a", WS_POPUP);
  HWND b = TopLevel("b", WS_POPUP);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  MSG m;
  // PM_NOREMOVE leaves the message; a range and a window select among them in FIFO order.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);
  // The range skips the older +1, so +2 is the first match and leaves the queue ahead of it.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
  // Filtering by window finds +1 again, because the first peek left it in place and the range read
  // passed over it.
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);
  EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  // GetMessage waits when the queue is empty, so it is used only while +3 is known to be there.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_USER + 3);
  EXPECT_EQ(m.hwnd, a);
  // The message time comes from the virtual clock, which has not moved since the post.
  EXPECT_EQ(GetMessageTime(), (LONG)clock.Now());
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// The quit request is made first yet delivered last: it is held back until the posted messages
// have been read.
TEST_F(Messages, QuitComesAfterPostedMessages) {
  HWND a = TopLevel("a", WS_POPUP);
  PostQuitMessage(3);
  PostMessage(a, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_USER);
  // GetMessage returns FALSE for WM_QUIT, which ends an ordinary message loop. The exit code 3
  // travels in wParam.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // The quit is reported once; after that the queue is plainly empty.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, DefaultCloseDestroys) {
  HWND a = TopLevel("a", WS_POPUP | WS_VISIBLE);
  log.Clear();
  // Default handling turns SC_CLOSE into WM_CLOSE, and default handling of WM_CLOSE destroys the
  // window, all inside this one send.
  SendMessage(a, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(a));
  // Entries marked kOptional may be absent, since activation and focus traffic depends on the
  // state around the window. The others must appear in this order, and an empty diff means a
  // match.
  std::string diff = log.Compare({{WM_SYSCOMMAND},
                                  {WM_CLOSE},
                                  {WM_WINDOWPOSCHANGING},
                                  {WM_NCACTIVATE, kOptional},
                                  {WM_ACTIVATE, kOptional},
                                  {WM_ACTIVATEAPP, kOptional},
                                  {WM_KILLFOCUS, kOptional},
                                  {WM_WINDOWPOSCHANGED},
                                  {WM_DESTROY},
                                  {WM_NCDESTROY}});
  EXPECT_EQ(diff, "");
}

// Timer 1 is due every 100 ms and timer 2 every 250 ms. The steps stop at 99, 100, 200, 250 and
// 650 ms after the start, so each one lands just before or exactly on a due time, except the last,
// which is deliberately late.
TEST_F(Messages, TimersRunOnTheVirtualClock) {
  HWND a = TopLevel("a", WS_POPUP);
  ASSERT_EQ(SetTimer(a, 1, 100, nullptr), 1u);
  ASSERT_EQ(SetTimer(a, 2, 250, nullptr), 2u);
  log.Clear();
  // The advance is relative to the previous step, not to the start of the test.
  struct Step {
    DWORD advance;
    std::vector<ExpectedMessage> expected;
  };
  const std::vector<Step> steps = {
      {99, {}},
      {1, {{WM_TIMER, kWParam, 1}}},
      {100, {{WM_TIMER, kWParam, 1}}},
      {50, {{WM_TIMER, kWParam, 2}}},
      // A late clock gives one WM_TIMER per timer, the earlier due first, not one per period.
      {400, {{WM_TIMER, kWParam, 1}, {WM_TIMER, kWParam, 2}}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Advancing the clock delivers nothing by itself; the pump that follows turns due timers into
    // messages.
    clock.Advance(steps[i].advance);
    PumpMessages();
    Expect(steps[i].expected);
  }
  // Re-arming an id replaces the timer; killing it stops it.
  SetTimer(a, 1, 1000, nullptr);
  // Timer 1 was re-armed at 650 ms and is now due at 1650. At 1150 only timer 2 fires; had the old
  // 100 ms timer survived, it would show up here as well.
  clock.Advance(500);
  PumpMessages();
  Expect({{WM_TIMER, kWParam, 2}});
  EXPECT_TRUE(KillTimer(a, 2));
  // The first call already removed the timer, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(a, 2));
  // This reaches 1650 ms, the exact due time of the re-armed timer 1.
  clock.Advance(500);
  PumpMessages();
  Expect({{WM_TIMER, kWParam, 1}});
  // The platform's clock tick is the shortest interval.
  SetTimer(a, 3, 1, nullptr);
  // The requested 1 ms is raised to 55 ms, so 54 ms is still too early and one more is enough.
  clock.Advance(54);
  EXPECT_EQ(PumpMessages(), 0);
  clock.Advance(1);
  PumpMessages();
  Expect({{WM_TIMER, kWParam, 3}});
}

// The timer falls due before the paint and the post are requested, yet it is delivered last:
// priority decides here, not age.
TEST_F(Messages, TimersComeAfterPostedMessagesAndPaints) {
  HWND a = TopLevel("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  // Uses up the first paint of the new window, so that the WM_PAINT below comes from
  // InvalidateRect alone.
  PumpMessages();
  SetTimer(a, 7, 100, nullptr);
  clock.Advance(100);
  InvalidateRect(a, nullptr, FALSE);
  PostMessage(a, WM_USER, 0, 0);
  log.Clear();
  PumpMessages();
  Expect({{WM_USER}, {WM_PAINT}, {WM_TIMER, kWParam, 7}});
}

// The callback is a plain function pointer and cannot capture, so it reports through globals. The
// call count outlives a test and has to be reset at its start.
UINT g_timerId = 0;
int g_timerCalls = 0;
DWORD g_timerTime = 0;
// Stands in for a window procedure: a timer set without a window reaches it with a null handle,
// the id that SetTimer returned and the current clock time.
void CALLBACK TimerCallback(HWND hwnd, UINT msg, UINT id, DWORD time) {
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(msg, (UINT)WM_TIMER);
  g_timerId = id;
  g_timerTime = time;
  ++g_timerCalls;
}

TEST_F(Messages, TimerProceduresAreCalledByDispatch) {
  g_timerCalls = 0;
  // Without a window the id argument is not used; SetTimer picks a fresh id and returns it, and
  // that value is needed to kill the timer later.
  UINT id = SetTimer(nullptr, 0, 200, TimerCallback);
  ASSERT_NE(id, 0u);
  UINT other = SetTimer(nullptr, 0, 200, TimerCallback);
  EXPECT_NE(other, id);
  // Both timers share one callback and one period, so the second must go before the clock moves or
  // the call count would be 2.
  KillTimer(nullptr, other);
  clock.Advance(200);
  PumpMessages();
  EXPECT_EQ(g_timerCalls, 1);
  EXPECT_EQ(g_timerId, id);
  EXPECT_EQ(g_timerTime, clock.Now());
  // A posted WM_TIMER naming a procedure that no timer has is not called.
  PostMessage(nullptr, WM_TIMER, 99, (LPARAM)TimerCallback);
  PumpMessages();
  EXPECT_EQ(g_timerCalls, 1);
  // No window owns this timer, so no window's destruction would end it.
  KillTimer(nullptr, id);
}

TEST_F(Messages, StaleHandlesFailEveryCall) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The child is there to show that destroying the parent makes its descendants' handles stale
  // too.
  HWND c = Child("c", w, 3, 0, 0, 10, 10);
  ASSERT_TRUE(IsWindow(w));
  DestroyWindow(w);
  ASSERT_FALSE(IsWindow(c));
  PumpMessages();  // the desktop paints where the window was
  log.Clear();
  // The output arguments start with non-zero content, so that a call which should clear them, such
  // as GetWindowText, is caught if it leaves them alone.
  char buf[8] = "x";
  RECT r{1, 2, 3, 4};
  POINT pt{5, 6};
  PAINTSTRUCT ps;
  // Every entry reduces its call to one number that must be 0. Where the return value alone says
  // too little, the entry adds the output to it. The entries share buf, r and pt, so their order
  // matters.
  const std::vector<std::pair<const char*, std::function<intptr_t()>>> calls = {
      {"IsWindow", [&] { return (intptr_t)IsWindow(w); }},
      {"SendMessage", [&] { return (intptr_t)SendMessage(w, WM_USER, 0, 0); }},
      {"PostMessage", [&] { return (intptr_t)PostMessage(w, WM_USER, 0, 0); }},
      {"DestroyWindow", [&] { return (intptr_t)DestroyWindow(w); }},
      {"ShowWindow", [&] { return (intptr_t)ShowWindow(w, SW_SHOW); }},
      {"MoveWindow", [&] { return (intptr_t)MoveWindow(w, 0, 0, 5, 5, TRUE); }},
      {"SetWindowPos", [&] { return (intptr_t)SetWindowPos(w, nullptr, 0, 0, 5, 5, 0); }},
      {"GetWindowText", [&] { return (intptr_t)GetWindowText(w, buf, sizeof buf) + buf[0]; }},
      {"GetWindowTextLength", [&] { return (intptr_t)GetWindowTextLength(w); }},
      {"GetWindowLong", [&] { return (intptr_t)GetWindowLong(w, GWL_STYLE); }},
      {"SetWindowLong", [&] { return (intptr_t)SetWindowLong(w, GWL_STYLE, 0); }},
      {"GetWindowWord", [&] { return (intptr_t)GetWindowWord(w, GWW_ID); }},
      {"GetWindowLongPtr", [&] { return (intptr_t)GetWindowLongPtr(w, GWL_WNDPROC); }},
      {"GetClassWord", [&] { return (intptr_t)GetClassWord(w, GCW_STYLE); }},
      {"GetParent", [&] { return (intptr_t)GetParent(c); }},
      {"GetWindow", [&] { return (intptr_t)GetWindow(w, GW_CHILD); }},
      {"GetDlgItem", [&] { return (intptr_t)GetDlgItem(w, 3); }},
      {"IsWindowVisible", [&] { return (intptr_t)IsWindowVisible(w); }},
      {"IsWindowEnabled", [&] { return (intptr_t)IsWindowEnabled(w); }},
      {"EnableWindow", [&] { return (intptr_t)EnableWindow(w, FALSE); }},
      {"SetFocus", [&] { return (intptr_t)SetFocus(w); }},
      {"SetActiveWindow", [&] { return (intptr_t)SetActiveWindow(w); }},
      {"SetCapture", [&] { return (intptr_t)SetCapture(w) + (intptr_t)GetCapture(); }},
      {"SetTimer", [&] { return (intptr_t)SetTimer(w, 1, 100, nullptr); }},
      {"KillTimer", [&] { return (intptr_t)KillTimer(w, 1); }},
      {"SetProp", [&] { return (intptr_t)SetProp(w, "p", (HANDLE)1); }},
      {"GetProp", [&] { return (intptr_t)GetProp(w, "p"); }},
      {"GetDC", [&] { return (intptr_t)GetDC(w); }},
      {"BeginPaint", [&] { return (intptr_t)BeginPaint(w, &ps); }},
      {"GetUpdateRect", [&] { return (intptr_t)GetUpdateRect(w, &r, FALSE) + r.right; }},
      {"GetClientRect",
       [&] {
         GetClientRect(w, &r);
         return (intptr_t)(r.left | r.top | r.right | r.bottom);
       }},
      {"GetWindowRect",
       [&] {
         GetWindowRect(w, &r);
         return (intptr_t)(r.left | r.top | r.right | r.bottom);
       }},
      {"ClientToScreen",
       [&] {
         ClientToScreen(w, &pt);
         // The point must stay at 5,6, which makes the sum 0.
         return (intptr_t)(pt.x - 5 + pt.y - 6);
       }},
      {"IsChild", [&] { return (intptr_t)IsChild(w, c); }},
      {"GetDlgCtrlID", [&] { return (intptr_t)GetDlgCtrlID(c); }},
      {"GetClassName", [&] { return (intptr_t)GetClassName(w, buf, sizeof buf); }},
      {"SetParent", [&] { return (intptr_t)SetParent(c, nullptr); }},
      {"SetMenu", [&] { return (intptr_t)SetMenu(w, nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
  // Calls without a result do nothing and do not crash.
  InvalidateRect(w, nullptr, TRUE);
  ValidateRect(w, nullptr);
  UpdateWindow(w);
  SetWindowText(w, "x");
  ScreenToClient(w, &pt);
  BringWindowToTop(w);
  // Neither the table nor the calls above may leave anything queued. The pump before log.Clear()
  // matters here, because leftover desktop paints would be counted.
  EXPECT_EQ(PumpMessages(), 0);
  Expect({});
  // The handle is not handed out again soon.
  for (int i = 0; i < 50; ++i) {
    // The new windows stay alive during the loop, so each one takes another handle.
    HWND n = TopLevel("n", WS_POPUP);
    EXPECT_NE(n, w);
    EXPECT_NE(n, c);
  }
}

TEST_F(Messages, MessagesForDestroyedWindowsAreDropped) {
  HWND a = TopLevel("a", WS_POPUP);
  PostMessage(a, WM_USER, 0, 0);
  SetTimer(a, 1, 100, nullptr);
  // Destruction discards both the queued WM_USER and the timer, so passing the 100 ms period
  // afterwards delivers nothing.
  DestroyWindow(a);
  clock.Advance(200);
  log.Clear();
  EXPECT_EQ(PumpMessages(), 0);
  Expect({});
  // A message built by hand skips the queue, so dispatch itself has to cope with the dead handle
  // and return 0.
  MSG m{a, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessage(&m), 0);
  EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(Messages, YieldRunsTheHookWithoutDispatching) {
  HWND a = TopLevel("a", WS_POPUP);
  PostMessage(a, WM_USER, 0, 0);
  int calls = 0;
  SetYieldHook([&] { ++calls; });
  log.Clear();
  Yield();
  Yield();
  EXPECT_EQ(calls, 2);
  Expect({});
  // The posted message waited through both yields and is dispatched only now.
  EXPECT_EQ(PumpMessages(), 1);
}

TEST_F(Messages, ModalHooksAreCalledWithTheLoopWindow) {
  HWND a = TopLevel("a", WS_POPUP);
  std::vector<HWND> seen;
  SetModalHook([&](HWND h) { seen.push_back(h); });
  kv::user::RunModalHooks(a);
  // A null hook clears the earlier one, so the second run adds nothing and seen keeps a single
  // entry.
  SetModalHook(nullptr);
  kv::user::RunModalHooks(a);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], a);
}

}  // namespace
}  // namespace kv::test
