// The slider tests' fixture: GLIDEBAR loaded from the program directory, a parent window that
// records the sliders' notifications, and sliders made in it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/module.h"
#include "slider/glidebar.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {

struct Notification {
  int id;
  HWND slider;
  int code;
  int pos1, pos2;  // the positions when it arrived
  bool operator==(const Notification&) const = default;
};

inline void PrintTo(const Notification& n, std::ostream* os) {
  *os << "{id " << n.id << " code " << n.code << " pos " << n.pos1 << "," << n.pos2 << "}";
}

class SliderTest : public UserTest {
 protected:
  // The recorder asks the slider for both positions while its notification is still being handled,
  // so a record holds the values of that moment, not those at the end of the test.
  SliderTest() {
    lib = LoadLibrary("GLIDEBAR.DLL");
    parent = TopLevel("parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400);
    SetRecorderHandler(parent, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
      if (msg == WM_COMMAND) {
        // The low word of lParam carries the slider's handle and the high word the notification
        // code.
        HWND s = WordToHandle<HWND>(LOWORD(lp));
        notes.push_back({(int)wp, s, (int)HIWORD(lp), (int)SendMessage(s, SLDM_GETPOS, 0, 0),
                         (int)SendMessage(s, SLDM_GETPOS2, 0, 0)});
      }
      return std::nullopt;
    });
  }
  // The parent goes first and takes its child sliders with it, while the library that holds their
  // window procedure is still loaded.
  ~SliderTest() override {
    DestroyWindow(parent);
    // LoadLibrary returns an error code below 32 on failure, which is no module to free.
    if ((uintptr_t)lib >= 32) FreeLibrary(lib);
  }

  HWND Slider(DWORD style, int x, int y, int cx, int cy, int id = 7) {
    return CreateWindow(SLIDER_CLASS, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, (HMENU)(uintptr_t)id,
                        nullptr, nullptr);
  }
  static LRESULT Range(HWND s, int min, int max) {
    // Both limits travel as 16-bit halves of one lParam: -5 goes as 0xFFFB.
    return SendMessage(s, SLDM_SETRANGE, 0, MAKELONG((WORD)(short)min, (WORD)(short)max));
  }
  // The window word comes back unsigned; the cast turns 0xFFFF into -1.
  static int Pixel(HWND s, int thumb = 1) { return (short)GetWindowWord(s, thumb == 1 ? SLDW_THUMB1 : SLDW_THUMB2); }

  HINSTANCE lib = nullptr;
  HWND parent = nullptr;
  std::vector<Notification> notes;
};

}  // namespace kv::test
