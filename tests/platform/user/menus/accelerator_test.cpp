// Accelerators: keys through TranslateAccelerator to WM_COMMAND (lParam MAKELONG(0, 1)), the menu
// initialisation before a command of the menu, disabled items, the system menu, and the cases
// where nothing is sent.
#include <functional>
#include <string>

#include "tests/platform/user/menus/menu_test_util.h"

namespace kv::test {
namespace {

class Accelerators : public MenuTest {};

// The high word 1 tells an accelerator's command from one chosen in a menu, whose lParam is 0.
const LPARAM kFromAccel = MAKELONG(0, 1);

// Queues the key between the press and release of the modifier. Nothing is read here; the caller
// pumps afterwards.
void Chord(int modifier, int vk) {
  KeyDown(modifier);
  PressKey(vk);
  KeyUp(modifier);
}

TEST_F(Accelerators, KeysGiveCommandsAfterTheMenuIsInitialised) {
  HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(1));
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(1)), accel);  // the same table again
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(9)), nullptr);

  struct Case {
    const char* what;
    std::function<void()> keys;
    // Called on WM_INITMENUPOPUP (the application's chance to update its items).
    std::function<void(HMENU)> onInitPopup;
    // A function of the window, not a fixed list, because the menu handles differ for each new
    // frame.
    std::function<std::vector<MenuMsg>(HWND)> want;
  };
  const std::vector<Case> cases = {
      {"Ctrl+N, an item of the File menu", [] { Chord(VK_CONTROL, 'N'); }, nullptr,
       [](HWND w) {
         HMENU bar = GetMenu(w);
         // WM_INITMENU names the bar, then WM_INITMENUPOPUP names the pop-up that holds the item,
         // with its position in the low word: 0 for File, 1 for the Edit cases below.
         return std::vector<MenuMsg>{{WM_INITMENU, H(bar), 0},
                                     {WM_INITMENUPOPUP, H(GetSubMenu(bar, 0)), MAKELONG(0, 0)},
                                     {WM_COMMAND, 100, kFromAccel}};
       }},
      {"Ctrl+Z, a grayed item: initialised, no command", [] { Chord(VK_CONTROL, 'Z'); }, nullptr,
       [](HWND w) {
         HMENU bar = GetMenu(w);
         return std::vector<MenuMsg>{{WM_INITMENU, H(bar), 0},
                                     {WM_INITMENUPOPUP, H(GetSubMenu(bar, 1)), MAKELONG(1, 0)}};
       }},
      {"Ctrl+Z, enabled by the application on WM_INITMENUPOPUP", [] { Chord(VK_CONTROL, 'Z'); },
       [](HMENU popup) { EnableMenuItem(popup, 200, MF_BYCOMMAND | MF_ENABLED); },
       [](HWND w) {
         HMENU bar = GetMenu(w);
         // The item's state is read after WM_INITMENUPOPUP has returned, so enabling it in the
         // handler is early enough for the command to be sent.
         return std::vector<MenuMsg>{{WM_INITMENU, H(bar), 0},
                                     {WM_INITMENUPOPUP, H(GetSubMenu(bar, 1)), MAKELONG(1, 0)},
                                     {WM_COMMAND, 200, kFromAccel}};
       }},
      {"Ctrl+X, disabled by the application on WM_INITMENUPOPUP", [] { Chord(VK_CONTROL, 'X'); },
       [](HMENU popup) { EnableMenuItem(popup, 201, MF_BYCOMMAND | MF_DISABLED); },
       [](HWND w) {
         HMENU bar = GetMenu(w);
         // The reverse of the case above: the item was enabled when the key was pressed, but the
         // handler's change stops the command.
         return std::vector<MenuMsg>{{WM_INITMENU, H(bar), 0},
                                     {WM_INITMENUPOPUP, H(GetSubMenu(bar, 1)), MAKELONG(1, 0)}};
       }},
      {"Alt+Enter, in no menu: the command alone, and Alt's release opens no menu", [] { Chord(VK_MENU, VK_RETURN); },
       nullptr,
       [](HWND) {
         return std::vector<MenuMsg>{{WM_COMMAND, 500, kFromAccel}};
       }},
      {"Shift+F1", [] { Chord(VK_SHIFT, VK_F1); }, nullptr,
       [](HWND) {
         return std::vector<MenuMsg>{{WM_COMMAND, 501, kFromAccel}};
       }},
      {"the character q", [] { TypeText("q"); }, nullptr,
       [](HWND) {
         return std::vector<MenuMsg>{{WM_COMMAND, 502, kFromAccel}};
       }},
      {"Ctrl+F4, a system menu command", [] { Chord(VK_CONTROL, VK_F4); }, nullptr,
       [](HWND w) {
         HMENU sys = GetSystemMenu(w, FALSE);
         // The system menu is both menu and pop-up here. The high word 1 marks it as the system
         // menu, and the command comes as WM_SYSCOMMAND instead of WM_COMMAND.
         return std::vector<MenuMsg>{{WM_INITMENU, H(sys), 0},
                                     {WM_INITMENUPOPUP, H(sys), MAKELONG(0, 1)},
                                     {WM_SYSCOMMAND, SC_CLOSE, kFromAccel}};
       }},
      {"Shift+N: the modifiers must match", [] { Chord(VK_SHIFT, 'N'); }, nullptr,
       [](HWND) { return std::vector<MenuMsg>{}; }},
      {"Ctrl+Shift+N: the modifiers must match",
       [] {
         KeyDown(VK_SHIFT);
         // Shift is already down around the whole chord, so Ctrl matches but the extra modifier
         // must rule the entry out.
         Chord(VK_CONTROL, 'N');
         KeyUp(VK_SHIFT);
       },
       nullptr, [](HWND) { return std::vector<MenuMsg>{}; }},
      {"Q: the character entry is case-sensitive", [] { TypeText("Q"); }, nullptr,
       [](HWND) { return std::vector<MenuMsg>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new frame for each case, since some cases enable or disable items and would otherwise
    // affect those after them.
    HWND w = Frame();
    std::string chars;
    SetRecorderHandler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
      if (msg == WM_INITMENUPOPUP && c.onInitPopup) c.onInitPopup((HMENU)(uintptr_t)wp);
      // Were the window closed here, the expected list built below could no longer fetch its
      // system menu.
      if (msg == WM_SYSCOMMAND && wp == SC_CLOSE) return 0;  // the window stays
      if (msg == WM_CHAR) chars += (char)wp;
      return std::nullopt;
    });
    c.keys();
    PumpWithAccelerators(w, accel);
    EXPECT_EQ(MenuTraffic(log), c.want(w));
    // No key may start the menu loop, in particular not the release of Alt after Alt+Enter.
    EXPECT_FALSE(MenuLoop().active);
    // A test for the start of the name, so "Ctrl+Shift+N" does not match. Shift+N must go on to
    // become a character.
    if (std::string(c.what).rfind("Shift+N", 0) == 0) {
      EXPECT_EQ(chars, "N");  // not an accelerator: the key reaches the window
    }
    DestroyWindow(w);
    // Cleared after the window is destroyed, so that the messages of its end do not run into the
    // next case.
    log.Clear();
  }
}

TEST_F(Accelerators, NothingIsSentToADisabledWindowOrUnderCapture) {
  HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(1));
  HWND w = Frame();
  HWND other = TopLevel("other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50);
  PumpMessages();
  // Ctrl is down for GetKeyState once its message has been read.
  KeyDown(VK_CONTROL);
  PumpMessages();
  log.Clear();
  // Built by hand and passed straight to the function. It holds no modifier, so Ctrl has to be
  // known from the key state, which is why it was pumped above.
  MSG key{w, WM_KEYDOWN, 'N', 1, 0, {}};
  SetCapture(other);
  EXPECT_TRUE(TranslateAccelerator(w, accel, &key));  // an accelerator, so it is eaten
  ReleaseCapture();
  EnableWindow(w, FALSE);
  EXPECT_TRUE(TranslateAccelerator(w, accel, &key));
  // Both calls returned true, yet not even WM_INITMENU was sent: these checks come before the menu
  // is initialised.
  EXPECT_EQ(MenuTraffic(log), std::vector<MenuMsg>{});
  EnableWindow(w, TRUE);
  EXPECT_TRUE(TranslateAccelerator(w, accel, &key));
  // Just the last entry is compared, because the initialisation messages now precede the command.
  EXPECT_EQ(MenuTraffic(log).back(), (MenuMsg{WM_COMMAND, 100, kFromAccel}));
  // Messages that are no keys, bad tables and windows.
  MSG up{w, WM_KEYUP, 'N', 0, 0, {}};
  // The release of the same key is no accelerator, so the caller is left to dispatch it.
  EXPECT_FALSE(TranslateAccelerator(w, accel, &up));
  EXPECT_FALSE(TranslateAccelerator(w, (HACCEL)(uintptr_t)0xFFF0, &key));
  EXPECT_FALSE(TranslateAccelerator(nullptr, accel, &key));
  EXPECT_FALSE(TranslateAccelerator(w, accel, nullptr));
  KeyUp(VK_CONTROL);
  PumpMessages();
}

}  // namespace
}  // namespace kv::test
