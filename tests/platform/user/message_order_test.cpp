// Message orders of the window manager as whole sequences: creation, destruction, showing,
// moving and sizing, focus, activation and painting.
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

using Seq = std::vector<ExpectedMessage>;

// Drives recording windows through window manager calls and compares the messages they logged with
// a whole expected sequence. An entry names a message and, where it matters, a window; wParam and
// lParam count only when kWParam or kLParam is set, so zeros without a flag are fillers. Expect
// uses up what it compared, which lets one test check several steps in a row. Tests call
// log.Clear() after their setup so that creation and activation traffic stays out of the
// comparison.
class MessageOrder : public UserTest {};

TEST_F(MessageOrder, CreatingWindows) {
  struct Case {
    const char* what;
    DWORD style;
    bool child;
    Seq expected;
  };
  // The sizes come from the frames. The overlapped window has 4 pixels on each side and a 20 pixel
  // caption: 300 x 200 leaves a client area of 292 x 172, at (14, 34) for a window at (10, 10).
  // The bordered child loses 1 pixel a side: 298 x 198 at (11, 11). The visible overlapped case
  // leaves these numbers out and checks the order, with showing and activation following creation.
  const std::vector<Case> cases = {
      {"hidden overlapped",
       WS_OVERLAPPEDWINDOW,
       false,
       {{WM_GETMINMAXINFO, 0, 0, 0, "w"},
        {WM_NCCREATE, 0, 0, 0, "w"},
        {WM_NCCALCSIZE, kWParam, FALSE, 0, "w"},
        {WM_CREATE, 0, 0, 0, "w"},
        {WM_SIZE, kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(300 - 8, 200 - 8 - 20), "w"},
        {WM_MOVE, kLParam, 0, MAKELPARAM(10 + 4, 10 + 4 + 20), "w"}}},
      {"visible overlapped",
       WS_OVERLAPPEDWINDOW | WS_VISIBLE,
       false,
       {{WM_GETMINMAXINFO, 0, 0, 0, "w"},
        {WM_NCCREATE, 0, 0, 0, "w"},
        {WM_NCCALCSIZE, 0, 0, 0, "w"},
        {WM_CREATE, 0, 0, 0, "w"},
        {WM_SIZE, 0, 0, 0, "w"},
        {WM_MOVE, 0, 0, 0, "w"},
        {WM_SHOWWINDOW, kWParam | kLParam, TRUE, 0, "w"},
        {WM_WINDOWPOSCHANGING, 0, 0, 0, "w"},
        {WM_WINDOWPOSCHANGED, 0, 0, 0, "w"},
        {WM_ACTIVATEAPP, kWParam, TRUE, 0, "w"},
        {WM_NCACTIVATE, kWParam, TRUE, 0, "w"},
        {WM_ACTIVATE, kWParam, WA_ACTIVE, 0, "w"},
        {WM_SETFOCUS, kWParam, 0, 0, "w"}}},
      {"popup without frame",
       WS_POPUP,
       false,
       {{WM_NCCREATE, 0, 0, 0, "w"},
        {WM_NCCALCSIZE, 0, 0, 0, "w"},
        {WM_CREATE, 0, 0, 0, "w"},
        {WM_SIZE, kLParam, 0, MAKELPARAM(300, 200), "w"},
        {WM_MOVE, kLParam, 0, MAKELPARAM(10, 10), "w"}}},
      {"visible child",
       WS_CHILD | WS_VISIBLE | WS_BORDER,
       true,
       {{WM_NCCREATE, 0, 0, 0, "w"},
        {WM_NCCALCSIZE, 0, 0, 0, "w"},
        {WM_CREATE, 0, 0, 0, "w"},
        {WM_SIZE, kLParam, 0, MAKELPARAM(298, 198), "w"},
        {WM_MOVE, kLParam, 0, MAKELPARAM(11, 11), "w"},
        {WM_PARENTNOTIFY, kWParam, WM_CREATE, 0, "parent"},
        {WM_SHOWWINDOW, kWParam, TRUE, 0, "w"},
        {WM_WINDOWPOSCHANGING, 0, 0, 0, "w"},
        {WM_WINDOWPOSCHANGED, 0, 0, 0, "w"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND parent = c.child ? TopLevel("parent", WS_POPUP, 0, 0, 600, 400) : nullptr;
    // Drops the messages of the parent's own creation; its WM_PARENTNOTIFY about the child comes
    // later and is expected.
    log.Clear();
    HWND w = CreateRecorder(&log, "w", c.style, 10, 10, 300, 200, parent, c.child ? 7 : 0);
    ASSERT_TRUE(w);
    Expect(c.expected);
    // Takes the child with it; the call after this one serves the cases without a parent.
    if (parent) DestroyWindow(parent);
    DestroyWindow(w);
  }
}

TEST_F(MessageOrder, CreationFailsInsideTheCall) {
  // WM_NCCREATE answering FALSE ends creation at once; WM_CREATE answering -1 destroys the window.
  HWND a = CreateRecorder(&log, "a", WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0,
                          [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                            // A value returned by the handler is the answer to the message, while
                            // nullopt leaves the message to the usual handling.
                            if (m == WM_NCCREATE) return FALSE;
                            return std::nullopt;
                          });
  EXPECT_EQ(a, nullptr);
  // No WM_NCDESTROY follows, unlike a failure in WM_CREATE, which goes through the full
  // destruction below.
  Expect({{WM_NCCREATE}});
  HWND b = CreateRecorder(&log, "b", WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0,
                          [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                            if (m == WM_CREATE) return -1;
                            return std::nullopt;
                          });
  EXPECT_EQ(b, nullptr);
  Expect({{WM_NCCREATE}, {WM_NCCALCSIZE}, {WM_CREATE}, {WM_DESTROY}, {WM_NCDESTROY}});
}

// Global because a plain window procedure can't capture the test's locals. The struct is a shallow
// copy taken during WM_CREATE, so the test reads its numbers, handles and lpCreateParams but not
// the strings it points to.
CREATESTRUCT g_created{};
std::string g_titleInCreate;

// Takes its copies in WM_CREATE, before CreateWindowEx returns, and passes each message on to
// DefWindowProc.
LRESULT CALLBACK CreateProbeProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) {
    g_created = *(CREATESTRUCT*)l;
    char buf[32];
    GetWindowText(hwnd, buf, sizeof buf);  // DefWindowProc's WM_NCCREATE stored the title
    g_titleInCreate = buf;
  }
  return DefWindowProc(hwnd, m, w, l);
}

TEST_F(MessageOrder, CreateStructAndTextArriveWithCreation) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CreateProbeProc;
  wc.lpszClassName = "CreateProbe";
  ASSERT_TRUE(RegisterClass(&wc));
  int param = 42;
  HWND parent = TopLevel("parent", WS_POPUP, 0, 0, 500, 500);
  log.Clear();
  // For a child window the menu argument is the control id, which is why 5 comes back from
  // GetDlgCtrlID.
  HWND w = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "CreateProbe", "title", WS_CHILD, 1, 2, 30, 40, parent, (HMENU)5,
                          nullptr, &param);
  ASSERT_TRUE(w);
  EXPECT_EQ(g_titleInCreate, "title");
  EXPECT_EQ(g_created.lpCreateParams, &param);
  EXPECT_EQ(g_created.x, 1);
  EXPECT_EQ(g_created.y, 2);
  EXPECT_EQ(g_created.cx, 30);
  EXPECT_EQ(g_created.cy, 40);
  EXPECT_EQ(g_created.hwndParent, parent);
  EXPECT_EQ(g_created.hMenu, (HMENU)5);
  EXPECT_EQ(g_created.dwExStyle, (DWORD)WS_EX_NOPARENTNOTIFY);
  EXPECT_EQ(GetDlgCtrlID(w), 5);
  // CreateProbe windows don't write to the log, so an entry here could come only from the parent.
  // Compare gives an empty string when the sequences match.
  EXPECT_EQ(log.Compare({}), "");  // WS_EX_NOPARENTNOTIFY: the parent heard nothing
  DestroyWindow(w);
  // The class can go only once its last window is destroyed, hence the order of these two calls.
  EXPECT_TRUE(UnregisterClass("CreateProbe", nullptr));
}

TEST_F(MessageOrder, LifetimeHooksFrameTheMessages) {
  // The creation hook runs before the first message and may subclass the window; destroy
  // observers hear of the window after its last message; the menu hooks load and free a class
  // menu.
  std::vector<std::string> events;
  // Naming the window in the log here is what lets the destroy observer print "gone framed" later.
  kv::user::SetCreationHook([&](HWND h, const CREATESTRUCT& cs) {
    events.push_back(std::string("created ") + cs.lpszName);
    log.Name(h, cs.lpszName);
  });
  int id = kv::user::AddDestroyObserver([&](HWND h) { events.push_back("gone " + log.NameOf(h)); });
  kv::user::MenuHooks menus;
  // 0x99 is a mark, not a real menu: it shows that GetMenu returns what this hook gave and that
  // the same value reaches destroyMenu.
  menus.loadClassMenu = [&](HINSTANCE, LPCSTR name) {
    events.push_back(std::string("menu ") + name);
    return (HMENU)0x99;
  };
  menus.destroyMenu = [&](HMENU m) { events.push_back(m == (HMENU)0x99 ? "menu freed" : "other menu"); };
  kv::user::SetMenuHooks(menus);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "WithMenu";
  wc.lpszMenuName = "MainMenu";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("WithMenu", "framed", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(GetMenu(w), (HMENU)0x99);
  DestroyWindow(w);
  // The class menu is loaded before the creation hook runs, and freed after the destroy observers
  // have heard of the window.
  EXPECT_EQ(events, (std::vector<std::string>{"menu MainMenu", "created framed", "gone framed", "menu freed"}));
  // The hooks hold references to locals of this test, so they have to be taken out before it
  // returns.
  kv::user::SetCreationHook(nullptr);
  kv::user::RemoveDestroyObserver(id);
  kv::user::SetMenuHooks({});
  UnregisterClass("WithMenu", nullptr);
}

TEST_F(MessageOrder, DestroyingWindows) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND a = Child("a", top, 1, 0, 0, 100, 100);
  HWND b = Child("b", a, 2, 0, 0, 50, 50);
  HWND c = Child("c", a, 3, 50, 0, 50, 50);
  ASSERT_TRUE(top && a && b && c);
  // The tree is top, then a, then b and c inside a. Only a is destroyed directly.
  log.Clear();
  EXPECT_TRUE(DestroyWindow(a));
  // The parent hears first, the window is hidden, WM_DESTROY goes parent first, WM_NCDESTROY
  // children first.
  Expect({{WM_PARENTNOTIFY, kWParam, WM_DESTROY, 0, "top"},
          {WM_WINDOWPOSCHANGING, 0, 0, 0, "a"},
          {WM_WINDOWPOSCHANGED, 0, 0, 0, "a"},
          {WM_DESTROY, 0, 0, 0, "a"},
          {WM_DESTROY, 0, 0, 0, "b"},
          {WM_DESTROY, 0, 0, 0, "c"},
          {WM_NCDESTROY, 0, 0, 0, "b"},
          {WM_NCDESTROY, 0, 0, 0, "c"},
          {WM_NCDESTROY, 0, 0, 0, "a"}});
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(IsWindow(c));
  // Destroying a also unlinked it, so top has no child left.
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(MessageOrder, OwnedWindowsGoFirst) {
  HWND owner = TopLevel("owner", WS_POPUP, 0, 0, 100, 100);
  HWND owned = CreateRecorder(&log, "owned", WS_POPUP, 0, 0, 50, 50, owner);
  ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
  log.Clear();
  // An owned window is finished, WM_NCDESTROY included, before its owner gets WM_DESTROY; child
  // windows get theirs in between. Both windows are hidden, so no position messages for hiding
  // appear.
  DestroyWindow(owner);
  Expect({{WM_DESTROY, 0, 0, 0, "owned"},
          {WM_NCDESTROY, 0, 0, 0, "owned"},
          {WM_DESTROY, 0, 0, 0, "owner"},
          {WM_NCDESTROY, 0, 0, 0, "owner"}});
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(MessageOrder, ShowingAndHiding) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  // The explicit WS_CHILD leaves out WS_VISIBLE, so the window starts hidden.
  HWND w = Child("w", top, 1, 10, 10, 50, 50, WS_CHILD);
  log.Clear();
  // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
  // here, TRUE for the calls that follow.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  Expect({{WM_SHOWWINDOW, kWParam | kLParam, TRUE, 0, "w"}, {WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}});
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));  // already visible: nothing happens
  Expect({});
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  Expect({{WM_SHOWWINDOW, kWParam, FALSE, 0, "w"}, {WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}});
  EXPECT_FALSE(IsWindowVisible(w));
  // A child is visible only while its parent is.
  ShowWindow(w, SW_SHOW);
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(w));
  // Hiding the parent leaves the child's own style bit set; IsWindowVisible differs because it
  // looks at the parents too.
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(MessageOrder, MovingAndSizing) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND w = Child("w", top, 1, 10, 10, 50, 50);
  struct Case {
    const char* what;
    int x, y, cx, cy;
    Seq expected;
  };
  // The cases run in order on one window, each starting where the last one ended. "move" goes from
  // (10, 10) to (20, 30) at the same size, and "nothing" repeats the rectangle of "both", so
  // reordering them changes the expected messages. WM_NCCALCSIZE appears only where the size
  // changes.
  const std::vector<Case> cases = {
      {"move",
       20,
       30,
       50,
       50,
       {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, {WM_MOVE, kLParam, 0, MAKELPARAM(20, 30)}}},
      {"size",
       20,
       30,
       80,
       60,
       {{WM_WINDOWPOSCHANGING},
        {WM_NCCALCSIZE, kWParam, TRUE},
        {WM_WINDOWPOSCHANGED},
        {WM_SIZE, kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(80, 60)}}},
      {"both",
       0,
       0,
       10,
       10,
       {{WM_WINDOWPOSCHANGING},
        {WM_NCCALCSIZE},
        {WM_WINDOWPOSCHANGED},
        {WM_MOVE, kLParam, 0, MAKELPARAM(0, 0)},
        {WM_SIZE, kLParam, 0, MAKELPARAM(10, 10)}}},
      {"nothing", 0, 0, 10, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_TRUE(MoveWindow(w, c.x, c.y, c.cx, c.cy, TRUE));
    Expect(c.expected);
    RECT r;
    GetClientRect(w, &r);
    // The child has no border, so its client area is as large as the window.
    EXPECT_EQ(r.right, c.cx);
    EXPECT_EQ(r.bottom, c.cy);
  }
  // WM_SIZE arrives before MoveWindow returns; a parent that reads the size in WM_SIZE sees it.
  int seen = -1;
  SetRecorderHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SIZE) {
      RECT r;
      GetClientRect(h, &r);
      seen = r.right;
    }
    return std::nullopt;
  });
  // Only the width changes, from 10 to 33, which is enough for a WM_SIZE.
  MoveWindow(w, 0, 0, 33, 10, FALSE);
  EXPECT_EQ(seen, 33);
}

TEST_F(MessageOrder, TopLevelSizingAsksForLimits) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  log.Clear();
  // Changes the size alone, so no WM_MOVE is expected. WM_GETMINMAXINFO comes first, because the
  // limits have to be known before the new size is settled.
  SetWindowPos(w, nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Expect({{WM_GETMINMAXINFO}, {WM_WINDOWPOSCHANGING}, {WM_NCCALCSIZE}, {WM_WINDOWPOSCHANGED}, {WM_SIZE}});
  // The minimum tracking size holds.
  MoveWindow(w, 0, 0, 5, 5, FALSE);
  RECT r;
  GetWindowRect(w, &r);
  // The request for 5 x 5 is raised to the minimum in both directions.
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
}

TEST_F(MessageOrder, Focus) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND a = Child("a", top, 1, 0, 0, 50, 50);
  HWND b = Child("b", top, 2, 60, 0, 50, 50);
  // Creating a visible top-level window has already activated it and given it the focus.
  ASSERT_EQ(GetFocus(), top);
  log.Clear();
  EXPECT_EQ(SetFocus(a), top);
  EXPECT_EQ(SetFocus(b), a);
  // Each message names the other window of the pair in wParam: the one losing the focus learns who
  // gets it, the one gaining it learns who had it.
  Expect({{WM_KILLFOCUS, kWParam, (WPARAM)a, 0, "top"},
          {WM_SETFOCUS, kWParam, (WPARAM)top, 0, "a"},
          {WM_KILLFOCUS, kWParam, (WPARAM)b, 0, "a"},
          {WM_SETFOCUS, kWParam, (WPARAM)a, 0, "b"}});
  EXPECT_EQ(GetFocus(), b);
  // Focus does not go to disabled windows; disabling the focus window takes the focus away.
  EnableWindow(a, FALSE);
  // The null result means the call was refused; b still has the focus, as the next line shows.
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), b);
  log.Clear();
  EnableWindow(b, FALSE);
  // The focus leaves before WM_ENABLE arrives, and wParam is 0 because no window takes it over.
  Expect({{WM_CANCELMODE, 0, 0, 0, "b"}, {WM_KILLFOCUS, kWParam, 0, 0, "b"}, {WM_ENABLE, kWParam, FALSE, 0, "b"}});
  EXPECT_EQ(GetFocus(), nullptr);
  // Destroying the focus window gives the focus to its parent.
  EnableWindow(a, TRUE);
  SetFocus(a);
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(MessageOrder, Activation) {
  HWND first = TopLevel("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND second = TopLevel("second", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
  // Shows the window without activating it, so first stays active although second is now above it.
  ShowWindow(second, SW_SHOWNA);
  ASSERT_EQ(GetActiveWindow(), first);
  ASSERT_EQ(GetWindow(first, GW_HWNDFIRST), second);  // shown on top without activation
  // Puts first back on top, so that activating second has to raise it. Otherwise the pair of
  // position messages for second would have no reason to appear.
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  log.Clear();
  EXPECT_EQ(SetActiveWindow(second), first);
  // The old window is deactivated, the new one raised and activated, and the focus moves last. The
  // low word of lParam names the other window. Both belong to the same application, so no
  // WM_ACTIVATEAPP is expected.
  Expect({{WM_NCACTIVATE, kWParam, FALSE, 0, "first"},
          {WM_ACTIVATE, kWParam | kLParam, WA_INACTIVE, MAKELPARAM(HandleToWord(second), 0), "first"},
          {WM_WINDOWPOSCHANGING, 0, 0, 0, "second"},
          {WM_WINDOWPOSCHANGED, 0, 0, 0, "second"},
          {WM_NCACTIVATE, kWParam, TRUE, 0, "second"},
          {WM_ACTIVATE, kWParam | kLParam, WA_ACTIVE, MAKELPARAM(HandleToWord(first), 0), "second"},
          {WM_KILLFOCUS, kWParam, (WPARAM)second, 0, "first"},
          {WM_SETFOCUS, kWParam, (WPARAM)first, 0, "second"}});
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), second);
  // Destroying the active window activates the next one; the last one going deactivates the
  // application.
  DestroyWindow(second);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), first);
  log.Clear();
  ShowWindow(first, SW_HIDE);
  // No other window can take over, so the application is deactivated too and the handles in wParam
  // are 0. All this happens between the two position messages.
  Expect({{WM_SHOWWINDOW, kWParam, FALSE, 0, "first"},
          {WM_WINDOWPOSCHANGING},
          {WM_NCACTIVATE, kWParam, FALSE, 0, "first"},
          {WM_ACTIVATE, kWParam, WA_INACTIVE, 0, "first"},
          {WM_ACTIVATEAPP, kWParam, FALSE, 0, "first"},
          {WM_KILLFOCUS, kWParam, 0, 0, "first"},
          {WM_WINDOWPOSCHANGED}});
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(MessageOrder, PaintingWaitsForTheQueue) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND child = Child("child", top, 1, 10, 10, 50, 50);
  // Gets the painting caused by creation out of the way, so that what follows comes from the calls
  // below.
  PumpMessages();
  log.Clear();
  PostMessage(top, WM_USER, 0, 0);
  InvalidateRect(top, nullptr, TRUE);
  Expect({});  // invalidating never paints
  PumpMessages();
  // Posted messages come first; the parent paints before its child, each erasing in BeginPaint.
  Expect({{WM_USER, 0, 0, 0, "top"},
          {WM_PAINT, 0, 0, 0, "top"},
          {WM_ERASEBKGND, 0, 0, 0, "top"},
          {WM_PAINT, 0, 0, 0, "child"},
          {WM_ERASEBKGND, 0, 0, 0, "child"}});
  // Without erasing, WM_PAINT alone; a parent that clips its children leaves them alone.
  SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) | WS_CLIPCHILDREN);
  // FALSE asks for no erasing, so WM_ERASEBKGND is missing from the next sequence.
  InvalidateRect(top, nullptr, FALSE);
  PumpMessages();
  Expect({{WM_PAINT, 0, 0, 0, "top"}});
  // UpdateWindow paints at once, and only what needs it.
  InvalidateRect(child, nullptr, TRUE);
  // Called for the parent, yet top itself has nothing to paint, so the child alone gets WM_PAINT.
  UpdateWindow(top);
  Expect({{WM_PAINT, 0, 0, 0, "child"}, {WM_ERASEBKGND, 0, 0, 0, "child"}});
  UpdateWindow(top);
  Expect({});
  // The count of messages handled is 0: UpdateWindow left no paint request behind for the queue.
  EXPECT_EQ(PumpMessages(), 0);
}

TEST_F(MessageOrder, ShowingPaintsFrameThenClient) {
  HWND w = TopLevel("w", WS_POPUP | WS_BORDER, 0, 0, 100, 100);
  // Empties the queue while the window is still hidden.
  PumpMessages();
  ShowWindow(w, SW_SHOWNA);
  // Drops the messages of the showing itself; the painting it asked for is still to come from the
  // pump.
  log.Clear();
  PumpMessages();
  Expect({{WM_NCPAINT, 0, 0, 0, "w"}, {WM_PAINT, 0, 0, 0, "w"}, {WM_ERASEBKGND, 0, 0, 0, "w"}});
}

TEST_F(MessageOrder, PaintStructDescribesTheUpdate) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  PAINTSTRUCT seen{};
  bool erasedByPaint = false;
  SetRecorderHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Answering 0 says the background was not erased, and BeginPaint passes that on as fErase.
    if (m == WM_ERASEBKGND) return 0;  // leaves the erasing to WM_PAINT
    if (m == WM_PAINT) {
      BeginPaint(h, &seen);
      erasedByPaint = seen.fErase;
      EndPaint(h, &seen);
      // Ends the handling here, since BeginPaint and EndPaint have already dealt with the update.
      return 0;
    }
    return std::nullopt;
  });
  // The update rectangle is the box around both: left and top 10 from a, right 35 and bottom 45
  // from b. One call asks for erasing and the other does not; the request to erase survives.
  RECT a{10, 10, 20, 20}, b{30, 40, 35, 45};
  InvalidateRect(w, &a, TRUE);
  InvalidateRect(w, &b, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 45);
  PumpMessages();
  EXPECT_EQ(seen.rcPaint.left, 10);
  EXPECT_EQ(seen.rcPaint.top, 10);
  EXPECT_EQ(seen.rcPaint.right, 35);
  EXPECT_EQ(seen.rcPaint.bottom, 45);
  EXPECT_TRUE(erasedByPaint);
  // Painting has emptied the update region, so there is no rectangle left to report.
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  // Validating removes the need to paint.
  InvalidateRect(w, nullptr, TRUE);
  ValidateRect(w, nullptr);
  log.Clear();
  // The count is 0, so no WM_PAINT was made for the validated window.
  EXPECT_EQ(PumpMessages(), 0);
}

}  // namespace
}  // namespace kv::test
