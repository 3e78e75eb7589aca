/*
 * Turns test calls into InputEvent values and hands them to DeliverInput, the one way in for
 * mouse, keyboard and file drops. The larger gestures are built from the small ones: Click and
 * Drag from button and move events, TypeText from the key presses KeyFor chooses. Which keys and
 * buttons are down carries over between calls, so a down needs its matching up, or ResetInput.
 */
#include "platform/testsupport/input_seam.h"

#include <cctype>
#include <cstring>

#include "platform/user/hooks.h"

namespace kv::test {
namespace {

using kv::user::InputEvent;
using kv::user::InputKind;

void Mouse(InputKind kind, POINT pt, int button) {
  InputEvent ev;
  ev.kind = kind;
  ev.pt = pt;
  ev.button = button;
  kv::user::DeliverInput(ev);
}

void Key(InputKind kind, int vk) {
  InputEvent ev;
  ev.kind = kind;
  ev.vk = vk;
  kv::user::DeliverInput(ev);
}

// The key and Shift state that type a character on the US layout; vk 0 when none.
void KeyFor(char c, int* vk, bool* shift) {
  // The index in this string is the digit: '@' stands at 2, so it becomes the 2 key with Shift.
  // NUL must be kept out of the search, since strchr would find the terminator at index 10.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  static const struct {
    char plain, shifted;
    int vk;
  } kPunct[] = {{';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD},
                {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB},
                {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE}};
  *vk = 0;
  *shift = false;
  unsigned char u = (unsigned char)c;
  if (u >= 'a' && u <= 'z') {
    *vk = std::toupper(u);
  } else if (u >= 'A' && u <= 'Z') {
    *vk = u;
    *shift = true;
  } else if (u >= '0' && u <= '9') {
    *vk = u;
  } else if (c == ' ') {
    *vk = VK_SPACE;
  } else if (c == '\r' || c == '\n') {
    *vk = VK_RETURN;
  } else if (c == '\t') {
    *vk = VK_TAB;
  } else if (c == '\b') {
    *vk = VK_BACK;
  } else if (const char* p = u ? strchr(kShiftedDigits, c) : nullptr) {
    *vk = '0' + (int)(p - kShiftedDigits);
    *shift = true;
  } else {
    for (const auto& k : kPunct) {
      if (c == k.plain || c == k.shifted) {
        *vk = k.vk;
        *shift = c == k.shifted;
      }
    }
  }
}

}  // namespace

void MouseMove(POINT pt) { Mouse(InputKind::MouseMove, pt, 0); }
void MouseDown(POINT pt, int button) { Mouse(InputKind::MouseDown, pt, button); }
void MouseUp(POINT pt, int button) { Mouse(InputKind::MouseUp, pt, button); }

void Click(POINT pt, int button) {
  MouseDown(pt, button);
  MouseUp(pt, button);
}

void Drag(POINT from, POINT to, int steps, int button) {
  MouseDown(from, button);
  // At least one move is sent, so the pointer reaches `to` before the button goes up. Multiplying
  // before dividing lands the last step exactly there: 0 to 10 in 4 steps gives 2, 5, 7, 10.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i)
    MouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  MouseUp(to, button);
}

void KeyDown(int vk) { Key(InputKind::KeyDown, vk); }
void KeyUp(int vk) { Key(InputKind::KeyUp, vk); }

void PressKey(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void TypeText(const std::string& text) {
  for (char c : text) {
    int vk;
    bool shift;
    KeyFor(c, &vk, &shift);
    if (!vk) {
      InputEvent ev;
      ev.kind = InputKind::Char;
      // The cast keeps bytes above 127 from being sign-extended into other codes.
      ev.ch = (unsigned char)c;
      kv::user::DeliverInput(ev);
      continue;
    }
    // Shift is pressed and released around each character, so it never stays down for the next
    // one.
    if (shift) KeyDown(VK_SHIFT);
    PressKey(vk);
    if (shift) KeyUp(VK_SHIFT);
  }
}

void DropFiles(POINT pt, const std::vector<std::string>& paths) {
  InputEvent ev;
  ev.kind = InputKind::DropFiles;
  ev.pt = pt;
  ev.paths = paths;
  kv::user::DeliverInput(ev);
}

POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(hwnd, &pt);
  return pt;
}

void ResetInput() { kv::user::ResetInputState(); }

}  // namespace kv::test
