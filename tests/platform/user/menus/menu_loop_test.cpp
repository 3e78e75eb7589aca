// The menu loop: keyboard navigation through injected keys (Alt, F10, arrows, mnemonics, Enter,
// Escape), the mouse on the bar and in pop-ups, TrackPopupMenu, the system menu, and the bar's
// layout in the frame.
#include <algorithm>
#include <functional>

#include "tests/platform/user/menus/menu_test_util.h"

namespace kv::test {
namespace {

// The script is kept in the fixture, not in Script's locals, because the hook runs during later
// pumps, after Script has returned.
class MenuLoopTest : public MenuTest {
 protected:
  // Runs `steps` one at a time whenever the menu loop has read all input (through the modal
  // hook); once they are used up the hook presses Escape, so that a test that goes wrong ends
  // instead of hanging. Every step must give some input.
  void Script(std::vector<std::function<void()>> steps) {
    // All three fields are reset, so that one test can run several scripts in turn.
    steps_ = std::move(steps);
    next_ = 0;
    overrun_ = 0;
    SetModalHook([this](HWND) {
      // A step waits until earlier input has been read, so it sees the menu as that input left it
      // and can ask for pop-up positions.
      if (!MenuLoop().active || GetInputState()) return;
      if (next_ < steps_.size()) {
        // The index moves on before the step runs, so a hook call from within the step cannot
        // repeat it.
        auto step = steps_[next_++];
        step();
      } else if (++overrun_ < 50) {
        // At most 49 Escapes are pressed, after which the hook stays quiet.
        PressKey(VK_ESCAPE);
      }
    });
  }
  // The hook holds this, so it must not outlive the fixture.
  ~MenuLoopTest() override { SetModalHook(nullptr); }

  size_t next_ = 0;
  // Counts the turns after the last step; zero means that the menu closed through the script
  // alone.
  int overrun_ = 0;
  std::vector<std::function<void()>> steps_;
};

// Flags of 0xFFFF with no menu are how WM_MENUSELECT reports that the menu has closed.
const LPARAM kClosed = MAKELONG(0xFFFF, 0);

// Packs the lParam of WM_MENUSELECT: flags in the low word, the menu holding the item in the high
// word, where the handle has to fit 16 bits.
LPARAM Sel(UINT flags, HMENU holder) { return MAKELONG(flags | MF_HILITE, HandleToWord(holder)); }

TEST_F(MenuLoopTest, AltArrowsAndEnterChooseAnItem) {
  HWND w = Frame();
  HMENU bar = GetMenu(w), file = GetSubMenu(bar, 0);
  // All keys are queued ahead and read by the loop inside the single pump. Alt selects File, the
  // first Down opens it on item 100, the second goes to 101, and Enter chooses that.
  PressKey(VK_MENU);
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  PumpMessages();
  // A pop-up's entry is reported by its menu handle, a command by its id. The command comes after
  // the closing WM_MENUSELECT, so the application gets it with the menu gone.
  const std::vector<MenuMsg> want = {
      {WM_INITMENU, H(bar), 0},
      {WM_MENUSELECT, H(file), Sel(MF_POPUP, bar)},
      {WM_INITMENUPOPUP, H(file), MAKELONG(0, 0)},
      {WM_MENUSELECT, 100, Sel(0, file)},
      {WM_MENUSELECT, 101, Sel(0, file)},
      {WM_MENUSELECT, 0, kClosed},
      {WM_COMMAND, 101, 0},
  };
  EXPECT_EQ(MenuTraffic(log), want);
  EXPECT_FALSE(MenuLoop().active);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(FindWindowByClass(MenuPopupClass()), nullptr);
  EXPECT_EQ(GetActiveWindow(), w);  // the pop-ups never took the activation
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(MenuLoopTest, KeyboardNavigationTable) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    std::vector<UINT> commands;  // WM_COMMAND ids, in order
    int popupsOpened;            // WM_INITMENUPOPUP count
  };
  // Alt is released after the key has been used, so the release must not count as Alt pressed
  // alone.
  auto altChord = [](int vk) {
    KeyDown(VK_MENU);
    PressKey(vk);
    KeyUp(VK_MENU);
  };
  // Opening a pop-up by key selects its first item, even a grayed one, which explains the counts
  // of Down. With File open on 100, one Down gives 101, the next skips the separator to the
  // cascade, Enter opens that on 110 and a second Enter chooses it: two pop-ups. Left from File
  // opens the system menu and then the last title: three pop-ups.
  const std::vector<Case> cases = {
      {"Alt+F then the mnemonic x", [&] { altChord('F'), PressKey('X'); }, {102}, 1},
      {"F10 enters like Alt", [] { PressKey(VK_F10), PressKey(VK_DOWN), PressKey(VK_RETURN); }, {100}, 1},
      {"Right opens the next pop-up once one is open",
       [] { PressKey(VK_MENU), PressKey(VK_DOWN), PressKey(VK_RIGHT), PressKey(VK_DOWN), PressKey(VK_RETURN); },
       {201},
       2},
      {"Left passes the system menu and wraps to the last",
       [&] { altChord('F'), PressKey(VK_LEFT), PressKey(VK_LEFT), PressKey(VK_RETURN); },
       {301},
       3},
      {"Up wraps to the last item", [&] { altChord('E'), PressKey(VK_UP), PressKey(VK_RETURN); }, {202}, 1},
      {"Enter on a grayed item does nothing", [&] { altChord('E'), PressKey(VK_RETURN); }, {}, 1},
      {"the separator is skipped",
       [&] { altChord('F'), PressKey(VK_DOWN), PressKey(VK_DOWN), PressKey(VK_RETURN), PressKey(VK_RETURN); },
       {110},
       2},
      {"a mnemonic opens a cascading pop-up",
       [&] { altChord('F'), PressKey('R'), PressKey(VK_DOWN), PressKey(VK_RETURN); },
       {111},
       2},
      {"Escape closes the pop-up and then the menu",
       [&] { altChord('F'), PressKey(VK_ESCAPE), PressKey(VK_ESCAPE), TypeText("x"); },
       {},
       1},
      {"Alt leaves the menu", [&] { altChord('F'), PressKey(VK_MENU), TypeText("x"); }, {}, 1},
      {"Enter on a bar command",
       [] { PressKey(VK_MENU), PressKey(VK_RIGHT), PressKey(VK_RIGHT), PressKey(VK_RETURN); },
       {400},
       0},
      {"Alt+G chooses a bar command at once", [&] { altChord('G'); }, {400}, 0},
      {"Alt+Z names no item: nothing happens", [&] { altChord('Z'), PressKey(VK_DOWN); }, {}, 0},
      {"Alt alone after a chord enters the menu again",
       [&] { altChord('Z'), PressKey(VK_MENU), PressKey(VK_DOWN), PressKey(VK_RETURN); },
       {100},
       1},
      {"a click while Alt is down opens no menu",
       [&] {
         KeyDown(VK_MENU);
         // The click comes between press and release of Alt, so the release no longer counts as
         // Alt alone.
         Click(ScreenPoint(GetActiveWindow(), 50, 50));
         KeyUp(VK_MENU);
         // Had the menu been entered, this Down would open File and the count of pop-ups would be
         // 1.
         PressKey(VK_DOWN);
       },
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = Frame();
    // With no steps, the hook presses Escape from the first turn in which the loop has run out of
    // input; the queued keys are read before that.
    Script({});  // a menu left open is closed with Escape
    c.keys();
    PumpMessages();
    std::vector<UINT> commands;
    int popups = 0;
    for (const MenuMsg& m : MenuTraffic(log)) {
      if (m.msg == WM_COMMAND) commands.push_back((UINT)m.wParam);
      if (m.msg == WM_INITMENUPOPUP) ++popups;
    }
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(popups, c.popupsOpened);
    EXPECT_FALSE(MenuLoop().active);
    DestroyWindow(w);
    log.Clear();
  }
}

TEST_F(MenuLoopTest, InitMenuPopupComesBeforeThePopupShowsAndMayChangeIt) {
  HWND w = Frame();
  // Starts true, so that the test also fails if the handler never runs.
  bool popupWindowSeen = true;
  SetRecorderHandler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_INITMENUPOPUP) {
      popupWindowSeen = FindWindowByClass(MenuPopupClass()) != nullptr;
      // The item is added before the pop-up's window exists, so it must be counted when the pop-up
      // is laid out and be reachable by key.
      AppendMenu((HMENU)(uintptr_t)wp, MF_STRING, 999, "&Added");
    }
    return std::nullopt;
  });
  std::vector<int> counts;
  Script({[&] {
    auto s = MenuLoop();
    ASSERT_EQ(s.popups.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(s.popups[0].window));
    counts.push_back(GetMenuItemCount(s.popups[0].menu));
    // Up from the first item wraps to the last, so Enter gives 999.
    PressKey(VK_UP);  // the added item is the last one
    PressKey(VK_RETURN);
  }});
  KeyDown(VK_MENU);
  PressKey('H');
  KeyUp(VK_MENU);
  PumpMessages();
  EXPECT_FALSE(popupWindowSeen);
  // The Help pop-up has one item of its own; with the added one it makes two.
  EXPECT_EQ(counts, std::vector<int>{2});
  EXPECT_EQ(MenuTraffic(log).back(), (MenuMsg{WM_COMMAND, 999, 0}));
}

TEST_F(MenuLoopTest, MouseOnTheBarAndInThePopups) {
  // The title is on the screen before the loop, so start can aim at it. Pop-up items have no
  // position until the pop-up is open, so they are aimed at from the steps.
  struct Case {
    const char* what;
    std::function<void(HWND)> start;           // input before the loop
    std::vector<std::function<void()>> steps;  // per turn of the loop
    std::vector<UINT> commands;
  };
  HWND w = nullptr;
  // Looks the point up when a step runs; level 0 is the first pop-up, 1 its cascade. If the level
  // or item does not exist it gives (-1, -1), so the case fails its checks without reading an
  // empty optional.
  auto popupItem = [](size_t level, int pos) {
    auto s = MenuLoop();
    return s.popups.size() > level ? MenuItemPoint(s.popups[level].window, pos).value_or(POINT{-1, -1}) : POINT{-1, -1};
  };
  const std::vector<Case> cases = {
      {"click the title, then click an item",
       [](HWND f) { Click(*MenuItemPoint(f, 0)); },
       {[&] { Click(popupItem(0, 1)); }},
       {101}},
      {"press on the title, drag onto an item, release",
       [](HWND f) { MouseDown(*MenuItemPoint(f, 1)); },
       {[&] {
         // The button is still down from start, so the step gives just the move and the release.
         POINT p = popupItem(0, 1);
         MouseMove(p);
         MouseUp(p);
       }},
       {201}},
      {"a click on a grayed item keeps the menu open",
       [](HWND f) { Click(*MenuItemPoint(f, 1)); },
       {[&] { Click(popupItem(0, 0)); }, [&] { Click(popupItem(0, 2)); }},
       {202}},
      {"a click outside dismisses the menu",
       [](HWND f) { Click(*MenuItemPoint(f, 0)); },
       {[] {
         Click(POINT{900, 700});
       }},
       {}},
      {"a second click on the open title closes it",
       [](HWND f) { Click(*MenuItemPoint(f, 0)); },
       {[] { Click(*MenuItemPoint(GetActiveWindow(), 0)); }},
       {}},
      {"moving to another title switches the pop-up",
       [](HWND f) { Click(*MenuItemPoint(f, 0)); },
       {[] { MouseMove(*MenuItemPoint(GetActiveWindow(), 3)); }, [&] { Click(popupItem(0, 0)); }},
       {301}},
      {"hovering over a pop-up item opens its cascade",
       [](HWND f) { Click(*MenuItemPoint(f, 0)); },
       {[&] { MouseMove(popupItem(0, 3)); }, [&] { Click(popupItem(1, 0)); }},
       {110}},
      {"a click on a bar command", [](HWND f) { Click(*MenuItemPoint(f, 2)); }, {}, {400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w = Frame();
    // The hook has to be in place before the pump, because the menu loop runs inside it.
    Script(c.steps);
    c.start(w);
    PumpMessages();
    std::vector<UINT> commands;
    for (const MenuMsg& m : MenuTraffic(log))
      if (m.msg == WM_COMMAND) commands.push_back((UINT)m.wParam);
    EXPECT_EQ(commands, c.commands);
    // Every step must have run and no Escape been needed: a menu that stayed open would also end
    // with the right commands, but with overrun_ above 0.
    EXPECT_EQ(next_, c.steps.size());
    EXPECT_EQ(overrun_, 0);
    EXPECT_FALSE(MenuLoop().active);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(FindWindowByClass(MenuPopupClass()), nullptr);
    DestroyWindow(w);
    log.Clear();
  }
}

TEST_F(MenuLoopTest, MouseSelectionIsFlaggedInMenuSelect) {
  HWND w = Frame();
  HMENU bar = GetMenu(w), edit = GetSubMenu(bar, 1);
  // The first step can rely on popups[0], since the click on the title has been read by then. The
  // two Escapes close the pop-up and then the bar.
  Script({[&] { MouseMove(*MenuItemPoint(MenuLoop().popups[0].window, 1)); },
          [] { PressKey(VK_ESCAPE), PressKey(VK_ESCAPE); }});
  Click(*MenuItemPoint(w, 1));
  PumpMessages();
  // Opened by the mouse, the pop-up starts with no item selected, so no entry for 200 appears,
  // unlike opening by key. MF_MOUSESELECT is set for the title as well as for the item.
  const std::vector<MenuMsg> want = {
      {WM_INITMENU, H(bar), 0},
      {WM_MENUSELECT, H(edit), Sel(MF_POPUP | MF_MOUSESELECT, bar)},
      {WM_INITMENUPOPUP, H(edit), MAKELONG(1, 0)},
      {WM_MENUSELECT, 201, Sel(MF_MOUSESELECT, edit)},
      {WM_MENUSELECT, 0, kClosed},
  };
  EXPECT_EQ(MenuTraffic(log), want);
}

TEST_F(MenuLoopTest, TrackPopupMenu) {
  HWND w = Frame();
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 7, "&Seven");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 8, "&Eight");
  AppendMenu(popup, MF_STRING, 9, "&Nine");
  RECT where{};
  // Starts TRUE, so that it ends FALSE just when the step ran and the second call was refused.
  BOOL nested = TRUE;
  Script({[&] {
    auto s = MenuLoop();
    ASSERT_EQ(s.popups.size(), 1u);
    GetWindowRect(s.popups[0].window, &where);
    nested = TrackPopupMenu(popup, 0, 0, 0, 0, w, nullptr);  // one menu at a time
    // Position 2 is the third item, whose id is 9.
    Click(*MenuItemPoint(s.popups[0].window, 2));
  }});
  // The call runs the menu loop itself and returns when the menu has closed, so the script works
  // without a pump. With TPM_RIGHTALIGN the x of 300 is the right edge.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTALIGN, 300, 100, 0, w, nullptr));
  EXPECT_FALSE(nested);
  EXPECT_EQ(where.right, 300);
  EXPECT_EQ(where.top, 100);
  // The command is posted: it comes with the next messages read.
  EXPECT_TRUE(MenuTraffic(log).empty() || MenuTraffic(log).back().msg != WM_COMMAND);
  PumpMessages();
  // There is no bar, so the pop-up is named in both initialisation messages and no title is
  // selected first.
  const std::vector<MenuMsg> want = {
      {WM_INITMENU, H(popup), 0},
      {WM_INITMENUPOPUP, H(popup), MAKELONG(0, 0)},
      {WM_MENUSELECT, 9, Sel(MF_MOUSESELECT, popup)},
      {WM_MENUSELECT, 0, kClosed},
      {WM_COMMAND, 9, 0},
  };
  EXPECT_EQ(MenuTraffic(log), want);
  log.Clear();

  // Keys work in it too; the mnemonic of a grayed item chooses nothing; Escape ends it.
  Script({[] { TypeText("e"), PressKey(VK_ESCAPE); }});
  // The grayed item's mnemonic leaves the menu open, so it is the Escape after it that lets this
  // call return.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 10, 10, 0, w, nullptr));
  PumpMessages();
  for (const MenuMsg& m : MenuTraffic(log)) EXPECT_NE(m.msg, (UINT)WM_COMMAND);
  EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 10, 10, 0, w, nullptr));
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 10, 10, 0, nullptr, nullptr));
  // The pop-up belongs to no window, so nothing else would destroy it.
  DestroyMenu(popup);
}

TEST_F(MenuLoopTest, SystemMenuThroughAltSpace) {
  HWND w = TopLevel("tool", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 200, 150);
  SetActiveWindow(w);
  SetFocus(w);
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  SetRecorderHandler(w, [](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // Keeps the window alive, because its system menu is still needed after the command.
    if (msg == WM_SYSCOMMAND && wp == SC_CLOSE) return 0;
    return std::nullopt;
  });
  PumpMessages();
  log.Clear();
  UINT maximize = 0, move = 0;
  // The states are read while the menu is open, once it has been initialised for this window's
  // style; then the letter chooses Close.
  Script({[&] {
    maximize = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND);
    move = GetMenuState(sys, SC_MOVE, MF_BYCOMMAND);
    TypeText("c");
  }});
  KeyDown(VK_MENU);
  PressKey(VK_SPACE);
  KeyUp(VK_MENU);
  PumpMessages();
  // A window without a maximise box and sizing frame: those items are grayed.
  EXPECT_EQ(maximize & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(move & MF_GRAYED, 0u);
  std::vector<MenuMsg> got = MenuTraffic(log);
  // Guards the fixed indices below. Entry 1 is left unchecked; entry 2 has the high word 1 of a
  // system menu.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], (MenuMsg{WM_INITMENU, H(sys), 0}));
  EXPECT_EQ(got[2], (MenuMsg{WM_INITMENUPOPUP, H(sys), MAKELONG(0, 1)}));
  EXPECT_EQ(got.back().msg, (UINT)WM_SYSCOMMAND);
  EXPECT_EQ(got.back().wParam, (WPARAM)SC_CLOSE);
  // Asking with TRUE restores the standard menu: it returns null and destroys the window's own
  // copy, so the old handle is no menu any more.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
}

TEST_F(MenuLoopTest, OwnerDestroyedDuringTheLoopEndsIt) {
  HWND w = Frame();
  // The step runs from the hook, so the window disappears while the loop working for it is still
  // running. The loop has to notice this and give up the capture.
  Script({[&] { DestroyWindow(w); }});
  PressKey(VK_MENU);
  PumpMessages();
  EXPECT_FALSE(MenuLoop().active);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(FindWindowByClass(MenuPopupClass()), nullptr);
}

TEST_F(MenuLoopTest, TheBarWrapsIntoRowsOfTheMenuHeight) {
  RECT plain{};
  // A window without a menu gives the full client height. The subtraction below yields the height
  // of the bar alone because the framed windows share its height and border.
  HWND bare = TopLevel("bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
  GetClientRect(bare, &plain);
  std::vector<int> rowsSeen;
  for (int width : {400, 160, 50}) {
    SCOPED_TRACE(width);
    HWND w = Frame(width);
    RECT win;
    GetWindowRect(w, &win);
    std::vector<LONG> rowTops;
    for (int i = 0; i < GetMenuItemCount(GetMenu(w)); ++i) {
      POINT p = *MenuItemPoint(w, i);
      EXPECT_GE(p.x, win.left);
      EXPECT_LT(p.x, win.right);
      // Items in one row have the same y, so the number of different y values is the number of
      // rows.
      if (std::find(rowTops.begin(), rowTops.end(), p.y) == rowTops.end()) rowTops.push_back(p.y);
    }
    RECT client;
    GetClientRect(w, &client);
    // Each row takes one menu height from the client area: two rows make it lower by twice
    // SM_CYMENU.
    EXPECT_EQ(plain.bottom - client.bottom, (LONG)rowTops.size() * GetSystemMetrics(SM_CYMENU));
    rowsSeen.push_back((int)rowTops.size());
    DestroyWindow(w);
  }
  EXPECT_EQ(rowsSeen[0], 1);
  EXPECT_GT(rowsSeen[1], 1);
  // The exact number of rows depends on the text widths, so for the narrower frames just the
  // growth is checked.
  EXPECT_GT(rowsSeen[2], rowsSeen[1]);
}

}  // namespace
}  // namespace kv::test
