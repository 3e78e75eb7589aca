// The fixture of the control tests: a shown parent window that records the notifications its
// controls send (WM_COMMAND codes with the control id, scroll codes, owner-draw requests) so that
// tests compare them as whole sequences.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/input_seam.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {

// One thing the parent heard: WM_COMMAND (id, code), WM_HSCROLL/WM_VSCROLL (code, pos) or
// WM_DRAWITEM (id, action, state).
struct Note {
  UINT msg;
  int a;
  int b;
  int c = 0;
  bool operator==(const Note& o) const { return msg == o.msg && a == o.a && b == o.b && c == o.c; }
};

inline std::string Describe(const std::vector<Note>& notes) {
  std::ostringstream out;
  for (const Note& n : notes) out << MessageName(n.msg) << "(" << n.a << "," << n.b << "," << n.c << ") ";
  return out.str();
}

class ControlTest : public UserTest {
 protected:
  ControlTest() {
    parent =
        CreateRecorder(&log, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, 0,
                       [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> { return Hear(m, w, l); });
    PumpMessages();
  }
  // The windows go while what they report into still exists.
  ~ControlTest() override { kv::user::ResetWindowManager(); }

  HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, int id = 100) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, (HMENU)(uintptr_t)id, nullptr,
                        nullptr);
  }

  // WM_COMMAND codes only, for notification tables.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Note& n : notes)
      if (n.msg == WM_COMMAND) out.push_back(n.b);
    return out;
  }
  void ExpectCodes(const std::vector<int>& expected) {
    std::vector<int> got = Codes();
    EXPECT_EQ(got, expected) << Describe(notes);
    notes.clear();
  }
  void ExpectNotes(const std::vector<Note>& expected) {
    EXPECT_EQ(notes, expected) << Describe(notes);
    notes.clear();
  }

  std::optional<LRESULT> Hear(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
      case WM_COMMAND:
        notes.push_back(Note{m, (int)w, (int)HIWORD(l)});
        if (onCommand) onCommand((int)w, (int)HIWORD(l));
        return 0;
      case WM_HSCROLL:
      case WM_VSCROLL:
        notes.push_back(Note{m, (int)w, (int16_t)LOWORD(l)});
        if (onScroll) onScroll(m, (int)w, (int16_t)LOWORD(l));
        return 0;
      case WM_DRAWITEM: {
        auto* d = (DRAWITEMSTRUCT*)l;
        if (recordDraws) notes.push_back(Note{m, (int)d->itemID, (int)d->itemAction, (int)d->itemState});
        draws.push_back(*d);
        return TRUE;
      }
      case WM_MEASUREITEM:
        if (measureHeight) ((MEASUREITEMSTRUCT*)l)->itemHeight = (UINT)measureHeight;
        return TRUE;
      default:
        return std::nullopt;
    }
  }

  HWND parent = nullptr;
  std::vector<Note> notes;
  std::vector<DRAWITEMSTRUCT> draws;
  bool recordDraws = false;
  int measureHeight = 0;
  std::function<void(int id, int code)> onCommand;
  std::function<void(UINT msg, int code, int pos)> onScroll;
};

inline std::string TextOf(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string s((size_t)n + 1, '\0');
  GetWindowText(hwnd, s.data(), n + 1);
  s.resize((size_t)n);
  return s;
}

// The centre of a window on the screen.
inline POINT CentreOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace kv::test
