// Putting the window manager back as it started (tests).
#include "platform/user/hooks.h"
#include "platform/user/queue.h"
#include "platform/user/wm.h"

namespace kv::user {

void ResetWindowManager() {
  WmState& wm = Wm();
  // A window procedure that runs during destruction may create another top-level window, so the
  // list is read afresh, for eight rounds at most.
  for (int round = 0; round < 8; ++round) {
    std::vector<HWND> tops = Win(Desktop())->children;
    if (tops.empty()) break;
    for (HWND h : tops) DestroyWindow(h);
  }
  DestroyCaret();
  ReleaseCapture();
  wm.focus = wm.active = wm.capture = nullptr;
  wm.appActive = false;
  Queue& q = Q();
  // Cleared only after the windows are gone, so whatever their destruction posted goes too.
  q.posted.clear();
  q.timers.clear();
  q.quit = false;
  q.quitCode = 0;
  q.last = MSG{};
  ResetInputState();
  SetCursor(nullptr);
  Window* d = Win(Desktop());
  d->update.Clear();
  d->erase = d->ncPaint = d->internalPaint = false;
}

}  // namespace kv::user
