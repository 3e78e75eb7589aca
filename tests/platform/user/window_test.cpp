// Classes, extra bytes and subclassing, properties, the window tree and z-order, text, the frame
// geometry and hit testing.
#include <cstring>

#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

// Checks window bookkeeping: class registration and lookup, stored bytes and properties, parent
// and sibling links, and the geometry derived from styles. Most tests set a state through one call
// and read it back through another, so the two views have to agree. Classes registered here are
// shared state, and some tests remove theirs again once their windows are gone.
class Windows : public UserTest {};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Reserves 8 extra class bytes and 12 extra window bytes, the limits that the offset checks in
// ExtraBytesAndWindowWords rely on.
WNDCLASS PlainClass(const char* name, HINSTANCE inst = nullptr, UINT style = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = PlainProc;
  wc.cbClsExtra = 8;
  wc.cbWndExtra = 12;
  wc.hInstance = inst;
  wc.lpszClassName = name;
  return wc;
}

TEST_F(Windows, ClassesRegisterOnceAndStayWhileUsed) {
  WNDCLASS wc = PlainClass("Plain");
  ATOM atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // twice for one module
  HWND w = CreateWindow("plain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);  // names without case
  HWND byAtom = CreateWindow(MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(byAtom);
  char name[16];
  // The returned length leaves out the terminator, as the shorter buffer confirms: 3 bytes hold
  // two characters and the zero.
  EXPECT_EQ(GetClassName(w, name, sizeof name), 5);
  EXPECT_STREQ(name, "Plain");
  EXPECT_EQ(GetClassName(w, name, 3), 2);  // cut to the buffer
  EXPECT_STREQ(name, "Pl");
  EXPECT_EQ(GetClassWord(w, GCW_ATOM), atom);
  EXPECT_FALSE(UnregisterClass("Plain", nullptr));  // windows still use it
  // Both windows must go before the class can be unregistered, whether they were created by name
  // or by atom.
  DestroyWindow(w);
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClass("Plain", nullptr));
  EXPECT_FALSE(CreateWindow("Plain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Windows, ModuleClassesAndGlobalClasses) {
  // The handles serve only as owner keys, so arbitrary distinct values will do.
  HINSTANCE modA = (HINSTANCE)0x41, modB = (HINSTANCE)0x42;
  WNDCLASS local = PlainClass("Local", modA);
  WNDCLASS global = PlainClass("Global", modA, CS_GLOBALCLASS);
  ASSERT_TRUE(RegisterClass(&local));
  ASSERT_TRUE(RegisterClass(&global));
  // A module sees its own classes and global ones; another module sees only the global ones.
  EXPECT_TRUE(GetClassInfo(modA, "Local", &local));
  // The class is private to modA, so modB's lookup finds nothing even though the name is
  // registered.
  EXPECT_FALSE(GetClassInfo(modB, "Local", &local));
  EXPECT_TRUE(GetClassInfo(modB, "Global", &global));
  WNDCLASS again = PlainClass("Local", modB);
  EXPECT_TRUE(RegisterClass(&again));  // the same name in another module
  // A module that unloads takes its classes along.
  kv::user::UnregisterModuleClasses(modA);
  EXPECT_FALSE(GetClassInfo(modA, "Local", &local));
  EXPECT_FALSE(GetClassInfo(modB, "Global", &global));
  // The class of the same name that modB registered is a separate entry and survives the removal
  // of modA's.
  EXPECT_TRUE(GetClassInfo(modB, "Local", &local));
  kv::user::UnregisterModuleClasses(modB);
}

TEST_F(Windows, ExtraBytesAndWindowWords) {
  WNDCLASS wc = PlainClass("Extra", (HINSTANCE)0x55);
  ASSERT_TRUE(RegisterClass(&wc));
  HWND parent = TopLevel("parent", WS_POPUP);
  HWND w = CreateWindow("Extra", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)77, (HINSTANCE)0x55, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(GetWindowWord(w, 0), 0);  // zeroed
  // The setters return the previous value, so 0 here means the bytes were still clear, not only
  // that a call failed.
  EXPECT_EQ(SetWindowWord(w, 0, 0x1234), 0);
  EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
  EXPECT_EQ(SetWindowLong(w, 4, 0x7FEEDDCC), 0);
  EXPECT_EQ(GetWindowLong(w, 4), 0x7FEEDDCC);
  // The long at offset 4 is stored low word first, so the word read there is the lower half of
  // 0x7FEEDDCC.
  EXPECT_EQ(GetWindowWord(w, 4), 0xDDCC);  // byte offsets into the same bytes
  EXPECT_EQ(GetWindowWord(w, 11), 0);      // past the end
  // A long at offset 10 would need bytes 10 to 13, but there are only 12, so the write is refused
  // and returns 0.
  EXPECT_EQ(SetWindowLong(w, 10, 5), 0);
  LONG_PTR p = (LONG_PTR)&wc;
  // On a 64-bit build the pointer takes bytes 4 to 11, filling the extra bytes exactly to their
  // end and replacing the long stored before.
  SetWindowLongPtr(w, 4, p);
  EXPECT_EQ(GetWindowLongPtr(w, 4), p);
  // For a child window the menu argument of CreateWindow carries the control id, here 77.
  EXPECT_EQ(GetWindowWord(w, GWW_ID), 77);
  EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), 0x55);
  EXPECT_EQ(GetWindowWord(w, GWW_HWNDPARENT), HandleToWord(parent));
  EXPECT_EQ((DWORD)GetWindowLong(w, GWL_STYLE), (DWORD)WS_CHILD);
  // The id is live data: changing the word changes what GetDlgItem finds.
  SetWindowWord(w, GWW_ID, 78);
  EXPECT_EQ(GetDlgItem(parent, 78), w);
  // Class extra bytes belong to the class, so their limit is the 8 bytes from PlainClass and not
  // the window's 12.
  EXPECT_EQ(SetClassWord(w, 2, 9), 0);
  EXPECT_EQ(GetClassWord(w, 2), 9);
  EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 12);
  EXPECT_EQ(GetClassLongPtr(w, GCL_WNDPROC), (LONG_PTR)PlainProc);
}

// Subclassing: the new procedure sees the message first and chains with CallWindowProc.
WNDPROC g_oldProc;
// Records what the subclass saw, so it can be compared with what the original procedure logged.
std::vector<UINT> g_subclassed;
LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_subclassed.push_back(m);
  // Answered here and not passed on, so the recorder never logs it.
  if (m == WM_USER) return 7;
  return CallWindowProc(g_oldProc, h, m, w, l);
}

TEST_F(Windows, SubclassingThroughTheWindowProcedure) {
  HWND w = TopLevel("w", WS_POPUP);
  EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), 0);  // a pointer does not fit a LONG
  // The call returns the procedure it replaces. It has to be kept, because SubclassProc chains to
  // it and the test puts it back at the end.
  g_oldProc = (WNDPROC)SetWindowLongPtr(w, GWL_WNDPROC, (LONG_PTR)SubclassProc);
  ASSERT_TRUE(g_oldProc);
  EXPECT_EQ(GetWindowLongPtr(w, GWL_WNDPROC), (LONG_PTR)SubclassProc);
  g_subclassed.clear();
  log.Clear();
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
  SendMessage(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(g_subclassed, (std::vector<UINT>{WM_USER, WM_USER + 1}));
  Expect({{WM_USER + 1}});  // the old procedure got only what was passed on
  // Restores the recorder before the window is torn down, so that later messages no longer run
  // through SubclassProc.
  SetWindowLongPtr(w, GWL_WNDPROC, (LONG_PTR)g_oldProc);
}

TEST_F(Windows, Properties) {
  HWND w = TopLevel("w", WS_POPUP);
  EXPECT_TRUE(SetProp(w, "Color", (HANDLE)5));
  // A property may be named by an integer instead of a string, and the two kinds live side by
  // side.
  EXPECT_TRUE(SetProp(w, MAKEINTRESOURCE(300), (HANDLE)6));
  EXPECT_EQ(GetProp(w, "COLOR"), (HANDLE)5);
  EXPECT_TRUE(SetProp(w, "color", (HANDLE)8));  // replaces
  EXPECT_EQ(GetProp(w, "Color"), (HANDLE)8);
  EXPECT_EQ(GetProp(w, MAKEINTRESOURCE(300)), (HANDLE)6);
  // Static because the callback must convert to a plain function pointer, which rules out
  // captures.
  static std::vector<std::pair<std::string, HANDLE>> seen;
  seen.clear();
  EnumProps(w, [](HWND, LPCSTR name, HANDLE h) -> BOOL {
    // An integer name is a small number in a pointer, so it is turned into "#300" instead of being
    // read as text.
    seen.emplace_back(IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : name, h);
    return TRUE;
  });
  // Two entries, because setting "color" replaced "Color" instead of adding a third.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(RemoveProp(w, "Color"), (HANDLE)8);
  EXPECT_EQ(GetProp(w, "Color"), nullptr);
  // The first removal returned the stored handle; a second finds nothing and returns null.
  EXPECT_EQ(RemoveProp(w, "Color"), nullptr);
}

// The sibling order is followed through each step: a b c at first, c a b after raising c, a b c
// after sending it to the bottom, and b a c once a is placed behind b.
TEST_F(Windows, TreeAndZOrder) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND a = Child("a", top, 1, 0, 0, 100, 100);
  HWND b = Child("b", top, 2, 50, 50, 100, 100);
  HWND c = Child("c", top, 3, 10, 10, 10, 10);
  HWND aa = Child("aa", a, 11, 0, 0, 10, 10);
  // Children line up in creation order, the first on top.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(aa), a);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_TRUE(IsChild(top, aa));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetDlgItem(top, 11), nullptr);  // direct children only
  // Unlike GetDlgItem, this search goes below the direct children and so finds aa under a.
  EXPECT_EQ(FindWindowById(top, 11), aa);
  BringWindowToTop(c);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  // The second argument names the window to be placed behind, so a ends up directly below b.
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // EnumChildWindows reaches every depth, parents before their children.
  static std::vector<HWND> seen;
  seen.clear();
  EnumChildWindows(
      top,
      [](HWND h, LPARAM) -> BOOL {
        seen.push_back(h);
        return TRUE;
      },
      0);
  // The walk follows the current z-order and enters a before moving on, so aa comes between a and
  // c.
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, aa, c}));
  EXPECT_EQ(FindWindowByClass(kRecorderClass, a), aa);
  // SetParent moves a window to another parent.
  EXPECT_EQ(SetParent(c, a), top);
  EXPECT_EQ(GetParent(c), a);
  EXPECT_TRUE(IsChild(a, c));
  // c is already a child of a, so this would close a loop in the tree. The call is refused and
  // returns null.
  EXPECT_EQ(SetParent(a, c), nullptr);  // not below itself
  EXPECT_EQ(FindWindow(kRecorderClass, "top"), top);
  EXPECT_EQ(FindWindow(nullptr, "aa"), nullptr);  // top-level windows only
  EXPECT_EQ(FindWindowByText("aa"), aa);
  EXPECT_EQ(GetParent(GetDesktopWindow()), nullptr);
}

TEST_F(Windows, CoordinatesAndFrames) {
  HWND top = TopLevel("top", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 100, 50, 300, 200);
  HWND child = Child("child", top, 1, 20, 30, 40, 50, WS_CHILD | WS_BORDER);
  RECT r;
  GetClientRect(top, &r);
  const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  // The client width is what remains of 300 after a frame on both sides and the vertical scroll
  // bar.
  EXPECT_EQ(r.right, 300 - 2 * frame - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(r.bottom, 200 - 2 * frame - caption - GetSystemMetrics(SM_CYHSCROLL));
  POINT pt{0, 0};
  ClientToScreen(top, &pt);
  EXPECT_EQ(pt.x, 100 + frame);
  EXPECT_EQ(pt.y, 50 + frame + caption);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 100 + frame + 20);
  EXPECT_EQ(r.bottom - r.top, 50);
  GetClientRect(child, &r);
  // WS_BORDER takes one pixel on each side: 40 - 2 = 38.
  EXPECT_EQ(r.right, 38);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, top, pts, 2);
  // The child's client origin sits at its position plus its border, 20 + 1 across and 30 + 1 down.
  // The second point adds 5, so its y is 36.
  EXPECT_EQ(pts[0].x, 21);
  EXPECT_EQ(pts[1].y, 36);
  pt = POINT{0, 0};
  ScreenToClient(child, &pt);
  // The inverse of the mapping above: screen 0,0 lies left of the child's client origin, so the
  // result is negative.
  EXPECT_EQ(pt.x, -(100 + frame + 21));
  // AdjustWindowRect gives the window rectangle of a client rectangle.
  RECT want{0, 0, 200, 100};
  AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
  // The style passed here has no scroll bars, so only the frame and the caption are added to the
  // client size.
  EXPECT_EQ(want.right - want.left, 200 + 2 * frame);
  EXPECT_EQ(want.bottom - want.top, 100 + 2 * frame + caption);
  RECT menu{0, 0, 200, 100};
  AdjustWindowRect(&menu, WS_OVERLAPPEDWINDOW, TRUE);
  EXPECT_EQ(menu.bottom - menu.top, 100 + 2 * frame + caption + GetSystemMetrics(SM_CYMENU));
}

TEST_F(Windows, HitTests) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 300, 200);
  // Frame and button sizes come from the metrics, so the expected points move with them instead of
  // being fixed.
  const int f = GetSystemMetrics(SM_CXFRAME), size = GetSystemMetrics(SM_CXSIZE);
  struct Case {
    int x, y;
    LRESULT hit;
  };
  // Each point sits a few pixels inside its zone. The corners must win over the plain edges, and
  // the minimise button is one button width to the left of the maximise button.
  const std::vector<Case> cases = {
      {150, 100, HTCLIENT},
      {1, 100, HTLEFT},
      {298, 100, HTRIGHT},
      {150, 1, HTTOP},
      {150, 198, HTBOTTOM},
      {1, 1, HTTOPLEFT},
      {298, 198, HTBOTTOMRIGHT},
      {f + 2, f + 5, HTSYSMENU},
      {150, f + 5, HTCAPTION},
      {300 - f - 2, f + 5, HTMAXBUTTON},
      {300 - f - size - 2, f + 5, HTMINBUTTON},
      {300 - f - 3, 100, HTVSCROLL},
      {400, 100, HTNOWHERE},
  };
  // WM_NCHITTEST takes screen coordinates. The window stands at 0,0, so they equal the window
  // coordinates in the table.
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(Windows, TextGoesThroughMessages) {
  HWND w = TopLevel("w", WS_POPUP);
  log.Clear();
  SetWindowText(w, "Hello, world");
  char buf[6];
  // A buffer of 6 leaves room for five characters and the terminator, while the length query still
  // reports all 12.
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hello");
  EXPECT_EQ(GetWindowTextLength(w), 12);
  // The log leaves these two messages out until asked to keep them, so the reads above do not
  // appear in the expected list and the query below does.
  log.Keep(WM_GETTEXT);
  log.Keep(WM_GETTEXTLENGTH);
  GetWindowTextLength(w);
  Expect({{WM_SETTEXT}, {WM_GETTEXTLENGTH}});
}

TEST_F(Windows, EnablingSendsWmEnable) {
  HWND w = TopLevel("w", WS_POPUP);
  log.Clear();
  // The result tells whether the window was disabled before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(EnableWindow(w, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, FALSE));  // already disabled: nothing
  EXPECT_TRUE(EnableWindow(w, TRUE));
  // WM_CANCELMODE goes ahead of the disabling, so that the window can drop a capture or other
  // mode. The repeated disable added nothing to the list.
  Expect({{WM_CANCELMODE}, {WM_ENABLE, kWParam, FALSE}, {WM_ENABLE, kWParam, TRUE}});
}

TEST_F(Windows, MinimiseMaximiseRestore) {
  HWND w = TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  log.Clear();
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetClientRect(w, &r);
  // A maximised window's client area spans the full screen width, which means that the side frames
  // lie outside the screen.
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  std::string diff = log.Compare({{WM_GETMINMAXINFO},
                                  {WM_WINDOWPOSCHANGING},
                                  {WM_NCCALCSIZE},
                                  {WM_WINDOWPOSCHANGED},
                                  {WM_MOVE},
                                  {WM_SIZE, kWParam, SIZE_MAXIMIZED}});
  EXPECT_EQ(diff, "");
  log.Clear();
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_FALSE(IsZoomed(w));
  bool sawMinimized = false;
  // Only the WM_SIZE with SIZE_MINIMIZED matters here, so the log is searched for it instead of
  // being compared as a fixed sequence.
  for (const auto& m : log.Messages())
    if (m.message == WM_SIZE && m.wParam == SIZE_MINIMIZED) sawMinimized = true;
  EXPECT_TRUE(sawMinimized);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &r);
  // Restoring returns to the rectangle from before the maximise, so that one must be kept through
  // both state changes.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(Windows, SystemMetricsAndColours) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_TRUE(GetSysColorBrush(COLOR_BTNFACE));
  // Repeated requests must return the same brush handle, not a new object for each call.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  HCURSOR old = SetCursor(wait);
  // SetCursor returns the cursor it replaces, so putting the old one back proves that the wait
  // cursor was in effect.
  EXPECT_EQ(SetCursor(old), wait);
  EXPECT_FALSE(DestroyCursor(wait));  // stock cursors stay
}

}  // namespace
}  // namespace kv::test
