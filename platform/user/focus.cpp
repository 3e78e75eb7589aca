// Keyboard focus, activation of top-level windows and mouse capture, in the platform's orders:
// focus moves first, then WM_KILLFOCUS goes to the old window and WM_SETFOCUS to the new one;
// activation deactivates the old window (WM_NCACTIVATE, WM_ACTIVATE), raises the new one, sends
// WM_ACTIVATEAPP when the application gains or loses activation, activates the new window
// (WM_NCACTIVATE, WM_ACTIVATE) and gives it the focus unless the focus is already inside it.
// Capture changes send nothing (there is no WM_CAPTURECHANGED on this platform).
#include "platform/user/wm.h"

namespace kv::user {

void SetFocusInternal(HWND hwnd) {
  WmState& wm = Wm();
  HWND old = wm.focus;
  if (old == hwnd) return;
  wm.focus = hwnd;
  if (old && Win(old)) Send(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  if (wm.focus != hwnd) return;  // the old window moved it elsewhere
  if (hwnd && Win(hwnd)) Send(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

static void SendActivateApp(bool active) {
  std::vector<HWND> tops = Win(Desktop())->children;
  for (HWND h : tops)
    if (Win(h)) Send(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

void ActivateWindow(HWND hwnd, int how) {
  WmState& wm = Wm();
  if (hwnd && !IsTopLevel(Win(hwnd))) hwnd = TopLevelOf(hwnd);
  HWND old = wm.active;
  if (old == hwnd) return;
  if (old && Win(old)) {
    if (!Send(old, WM_NCACTIVATE, FALSE, 0) && Win(old) && !Win(old)->destroying) return;
    if (Win(old)) Send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(HandleToWord(hwnd), IsIconic(old) ? 1 : 0));
  }
  if (hwnd && !Win(hwnd)) hwnd = nullptr;
  wm.active = hwnd;
  if (hwnd) {
    SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (wm.active != hwnd) return;
  }
  if (hwnd && !wm.appActive) {
    wm.appActive = true;
    SendActivateApp(true);
  } else if (!hwnd && wm.appActive) {
    wm.appActive = false;
    SendActivateApp(false);
  }
  if (!hwnd) {
    if (wm.focus) SetFocusInternal(nullptr);
    return;
  }
  if (wm.active != hwnd || !Win(hwnd)) return;
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (wm.active != hwnd || !Win(hwnd)) return;
  Send(hwnd, WM_ACTIVATE, (WPARAM)how, MAKELPARAM(HandleToWord(old), IsIconic(hwnd) ? 1 : 0));
  if (wm.active != hwnd || !Win(hwnd)) return;
  if (!wm.focus || TopLevelOf(wm.focus) != hwnd) SetFocusInternal(hwnd);
}

HWND NextWindowToActivate(HWND leaving) {
  auto usable = [&](HWND h) {
    Window* w = Win(h);
    return w && h != leaving && !w->destroying && IsTopLevel(w) && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED) && w->owner != leaving;
  };
  Window* lw = Win(leaving);
  if (lw && lw->owner && usable(lw->owner)) return lw->owner;
  for (HWND h : Win(Desktop())->children)
    if (usable(h)) return h;
  return nullptr;
}

void WindowGoingAway(HWND hwnd, bool destroying) {
  WmState& wm = Wm();
  Window* w = Win(hwnd);
  if (!w) return;
  if (destroying && wm.capture && IsDescendant(hwnd, wm.capture)) wm.capture = nullptr;
  if (wm.focus && IsDescendant(hwnd, wm.focus)) {
    if (!IsTopLevel(w)) {
      HWND parent = w->parent;
      SetFocusInternal(parent == Desktop() ? nullptr : parent);
    } else if (wm.active != hwnd) {
      SetFocusInternal(nullptr);
    }
  }
  if (!(w = Win(hwnd))) return;
  if (IsTopLevel(w) && wm.active == hwnd) ActivateWindow(NextWindowToActivate(hwnd), WA_ACTIVE);
}

}  // namespace kv::user

using namespace kv::user;

HWND SetFocus(HWND hwnd) {
  WmState& wm = Wm();
  HWND old = wm.focus;
  if (hwnd && !Win(hwnd)) return nullptr;
  if (hwnd == old) return old;
  if (hwnd) {
    for (Window* w = Win(hwnd); w && w->hwnd != Desktop(); w = Win(w->parent)) {
      if (w->style & (WS_DISABLED | WS_MINIMIZE)) return nullptr;
      if (IsTopLevel(w)) break;
    }
    HWND top = TopLevelOf(hwnd);
    if (top && top != wm.active) {
      ActivateWindow(top, WA_ACTIVE);
      if (!Win(hwnd) || wm.active != top) return old;
    }
  }
  SetFocusInternal(hwnd);
  return old;
}

HWND GetFocus(void) { return Win(Wm().focus) ? Wm().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  WmState& wm = Wm();
  HWND old = wm.active;
  if (!Win(hwnd) || hwnd == Desktop()) return nullptr;
  ActivateWindow(TopLevelOf(hwnd), WA_ACTIVE);
  return old;
}

HWND GetActiveWindow(void) { return Win(Wm().active) ? Wm().active : nullptr; }

HWND SetCapture(HWND hwnd) {
  WmState& wm = Wm();
  HWND old = wm.capture;
  if (!Win(hwnd) || hwnd == Desktop()) return old;
  wm.capture = hwnd;
  return old;
}

void ReleaseCapture(void) { Wm().capture = nullptr; }

HWND GetCapture(void) { return Win(Wm().capture) ? Wm().capture : nullptr; }
