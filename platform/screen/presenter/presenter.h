// The SDL2 presenter: one real window the size of the virtual screen that shows the screen
// surface, follows the window's size, and turns mouse, keyboard and file drops into the window
// manager's input. Nothing runs until the application starts it; without it everything is
// headless.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"

namespace kv::screen {

struct PresenterOptions {
  const char* title = "kv";
  int x = -1;  // position of the real window on the display; -1: the system's choice
  int y = -1;
  bool resizable = true;
};

// Opens the presenter's window (SDL's video subsystem, its default driver). False when there is no
// display or SDL fails; the program then runs headless.
bool StartPresenter(const PresenterOptions& options = PresenterOptions());
void StopPresenter();
bool PresenterRunning();

// Reads the window system's events (waiting up to waitMs for the first when nothing is pending)
// and shows what changed on the screen surface. The window manager calls it whenever it reads its
// queue and from Yield.
void PumpPresenter(int waitMs);

// The cursor the presenter shows: a stock cursor id (IDC_ARROW's number ...; other cursors show as
// the arrow), 0 for none.
void SetPresenterCursor(int stockCursorId, bool shown);
// An image cursor: width x height ARGB pixels (alpha 0 clear, 255 opaque), top row first, with its
// hot spot. key names the image (a cursor handle's number), so that setting it again makes nothing
// new; a cursor the display cannot show falls back to the arrow.
void SetPresenterImageCursor(unsigned key, const uint32_t* argb, int width, int height, POINT hotSpot, bool shown);
// What the presenter shows: the stock id, or 0 and the key of an image cursor (for tests).
struct PresenterCursorState {
  int stockId = 0;
  unsigned imageKey = 0;
  bool shown = false;
};
PresenterCursorState PresenterCursor();
// Moves the real mouse (SetCursorPos).
void WarpPresenterMouse(POINT pt);

}  // namespace kv::screen
