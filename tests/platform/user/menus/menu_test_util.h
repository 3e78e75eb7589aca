// What the menu tests share: the menu messages a window received, and a message pump that
// translates accelerators.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/menu_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/menu.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {

struct MenuMsg {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const MenuMsg& o) const {
    return msg == o.msg && wParam == o.wParam && (uint32_t)lParam == (uint32_t)o.lParam;
  }
};

inline void PrintTo(const MenuMsg& m, std::ostream* os) {
  *os << MessageName(m.msg) << "(" << std::hex << "0x" << m.wParam << ", 0x" << (uint32_t)m.lParam << ")" << std::dec;
}

inline bool IsMenuMessage(UINT msg) {
  return msg == WM_INITMENU || msg == WM_INITMENUPOPUP || msg == WM_MENUSELECT || msg == WM_COMMAND ||
         msg == WM_SYSCOMMAND;
}

// The menu messages of the log, in order (without the SC_KEYMENU and SC_MOUSEMENU requests that
// enter the menu loop).
inline std::vector<MenuMsg> MenuTraffic(const MessageLog& log) {
  std::vector<MenuMsg> out;
  for (const RecordedMessage& m : log.Messages()) {
    if (!IsMenuMessage(m.message)) continue;
    UINT sc = (UINT)(m.wParam & 0xFFF0);
    if (m.message == WM_SYSCOMMAND && (sc == SC_KEYMENU || sc == SC_MOUSEMENU)) continue;
    out.push_back({m.message, m.wParam, m.lParam});
  }
  return out;
}

inline WPARAM H(HMENU m) { return (WPARAM)HandleToWord(m); }

// Reads and dispatches everything, giving each message to TranslateAccelerator first.
inline int PumpWithAccelerators(HWND hwnd, HACCEL accel) {
  int n = 0;
  MSG m;
  while (n < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    if (!TranslateAccelerator(hwnd, accel, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    ++n;
  }
  return n;
}

class MenuTest : public UserTest {
 protected:
  // A visible, active top-level window with menu 1 of the tests' resources.
  HWND Frame(int width = 400) {
    HWND w = TopLevel("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, width, 300);
    HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(1));
    EXPECT_TRUE(SetMenu(w, m));
    SetActiveWindow(w);
    SetFocus(w);
    PumpMessages();
    log.Clear();
    return w;
  }
};

}  // namespace kv::test
