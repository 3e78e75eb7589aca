// Input injection: the mouse at screen points, keys and typed text, file drops. The events join
// the window manager's input as the presenter's would: GetAsyncKeyState and GetCursorPos follow
// at once, messages come when the queue is read (PumpMessages, a message loop, a modal loop).
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

namespace kv::test {

enum MouseButton { kLeft = 0, kRight = 1, kMiddle = 2 };

void MouseMove(POINT screen);
void MouseDown(POINT screen, int button = kLeft);
void MouseUp(POINT screen, int button = kLeft);
// Down and up at one point.
void Click(POINT screen, int button = kLeft);
// Down at `from`, `steps` moves evenly to `to`, up at `to`.
void Drag(POINT from, POINT to, int steps = 4, int button = kLeft);

void KeyDown(int vk);
void KeyUp(int vk);
void PressKey(int vk);  // down and up
// Types text on the US layout: each character as its key (with Shift where it needs it);
// characters no key gives arrive as WM_CHAR alone.
void TypeText(const std::string& text);

void DropFiles(POINT screen, const std::vector<std::string>& paths);

// The screen point of a point in a window's client area.
POINT ScreenPoint(HWND hwnd, int x, int y);

// Forgets which keys and buttons are down and drops input not yet read.
void ResetInput();

}  // namespace kv::test
