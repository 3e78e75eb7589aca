// Window positions: SetWindowPos with WM_WINDOWPOSCHANGING/CHANGED, showing, minimising and
// maximising, z-order, coordinates and the windows under a point.
#include <algorithm>

#include "platform/user/wm.h"

namespace kv::user {

// rcWindow and rcClient are stored relative to the parent's client area, so screen positions come
// from mutual recursion with ClientOriginOnScreen up to a window without a parent. A client area
// at (5, 25) inside a parent whose client origin is (100, 100) starts at (105, 125).
static POINT ParentClientOrigin(const Window* w) { return w->parent ? ClientOriginOnScreen(w->parent) : POINT{0, 0}; }

POINT ClientOriginOnScreen(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w) return POINT{0, 0};
  POINT o = ParentClientOrigin(w);
  return POINT{o.x + w->rcClient.left, o.y + w->rcClient.top};
}

POINT WindowOriginOnScreen(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w) return POINT{0, 0};
  POINT o = ParentClientOrigin(w);
  return POINT{o.x + w->rcWindow.left, o.y + w->rcWindow.top};
}

RECT WindowRectOnScreen(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w) return RECT{};
  POINT o = ParentClientOrigin(w);
  return RectOffset(w->rcWindow, o.x, o.y);
}

RECT ClientRectOnScreen(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w) return RECT{};
  POINT o = ParentClientOrigin(w);
  return RectOffset(w->rcClient, o.x, o.y);
}

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// A sizing frame wins over the other styles. WS_CAPTION contains both WS_BORDER and WS_DLGFRAME,
// so the equality test matches only a dialog frame without a border; a captioned window falls
// through to the thin border.
static int FrameX(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
  return (style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
}
static int FrameY(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CYFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) return GetSystemMetrics(SM_CYDLGFRAME);
  return (style & WS_BORDER) ? GetSystemMetrics(SM_CYBORDER) : 0;
}

// Fills in defaults, then lets the window override them through WM_GETMINMAXINFO. The handler may
// destroy the window, so callers must look it up again afterwards. A bad handle leaves the
// structure zeroed.
void GetMinMaxInfo(HWND hwnd, MINMAXINFO* mmi) {
  Window* w = Win(hwnd);
  *mmi = MINMAXINFO{};
  if (!w) return;
  RECT area = w->parent && !IsTopLevel(w) ? Win(w->parent)->rcClient : ScreenRect();
  int areaW = area.right - area.left, areaH = area.bottom - area.top;
  int fx = FrameX(w->style, w->exStyle), fy = FrameY(w->style, w->exStyle);
  // The frame hangs outside the area so that the interior fills it: an 800x600 area with a 4 pixel
  // frame gives 808x608 at (-4, -4).
  mmi->ptMaxSize = POINT{areaW + 2 * fx, areaH + 2 * fy};
  mmi->ptMaxPosition = POINT{-fx, -fy};
  if (w->style & WS_CAPTION)
    mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  else
    mmi->ptMinTrackSize = POINT{2 * fx, 2 * fy};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN) + 2 * fx, GetSystemMetrics(SM_CYSCREEN) + 2 * fy};
  Send(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)mmi);
}

// Moves a window in its parent's z-order as hwndInsertAfter asks; true when the order changed.
static bool ApplyZOrder(Window* w, HWND after) {
  Window* p = Win(w->parent);
  if (!p) return false;
  auto& sib = p->children;
  std::vector<HWND> old = sib;
  // The window leaves the list before its new place is sought, so it can't appear twice or be
  // taken for its own neighbour.
  std::erase(sib, w->hwnd);
  bool top = IsTopLevel(w);
  // The topmost bit is settled before the insertion because the choice of position below reads it.
  if (after == HWND_TOPMOST && top) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST && top) w->exStyle &= ~WS_EX_TOPMOST;
  // Children are ordered front to back, with topmost top-level windows as a group at the front.
  // For a child window this is simply the start of the list.
  auto firstNonTopmost = [&] {
    auto it = sib.begin();
    if (top)
      while (it != sib.end() && Win(*it) && (Win(*it)->exStyle & WS_EX_TOPMOST)) ++it;
    return it;
  };
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // With T1 and T2 topmost, raising B in [T1, T2, A, B] gives [T1, T2, B, A]: a normal window
    // stops just behind the topmost group.
    sib.insert((w->exStyle & WS_EX_TOPMOST) || !top ? sib.begin() : firstNonTopmost(), w->hwnd);
  } else if (after == HWND_BOTTOM) {
    // Dropping the topmost bit keeps the topmost group contiguous once this window is last.
    if (top) w->exStyle &= ~WS_EX_TOPMOST;
    sib.push_back(w->hwnd);
  } else {
    // The window lands directly behind the given sibling, or at the front when that sibling isn't
    // in the list.
    auto it = std::find(sib.begin(), sib.end(), after);
    if (it == sib.end())
      sib.insert(sib.begin(), w->hwnd);
    else
      sib.insert(it + 1, w->hwnd);
  }
  return old != sib;
}

// Predicts whether a request would leave the order alone, so that SetWindowPosInternal can set
// SWP_NOZORDER. A window without a parent or absent from its parent's list counts as unchanged.
static bool ZOrderUnchanged(Window* w, HWND after) {
  Window* p = Win(w->parent);
  if (!p) return true;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), w->hwnd);
  if (it == sib.end()) return true;
  if (after == HWND_TOP) {
    if (it == sib.begin()) return true;
    Window* prev = Win(*(it - 1));
    // A normal window right behind a topmost one is already as high as HWND_TOP can lift it.
    return IsTopLevel(w) && !(w->exStyle & WS_EX_TOPMOST) && prev && (prev->exStyle & WS_EX_TOPMOST);
  }
  if (after == HWND_BOTTOM) return it + 1 == sib.end();
  if (after == HWND_TOPMOST) return (w->exStyle & WS_EX_TOPMOST) && it == sib.begin();
  // Position doesn't matter here: a window that is already non-topmost isn't raised by
  // HWND_NOTOPMOST.
  if (after == HWND_NOTOPMOST) return !(w->exStyle & WS_EX_TOPMOST);
  return it != sib.begin() && *(it - 1) == after;
}

// Coordinates are relative to the parent's client area. Messages sent along the way can destroy
// the window, so w is fetched again after each one; the result is false if it vanished before the
// new position was stored, and true for a request that changes nothing.
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Win(hwnd);
  if (!w || hwnd == Desktop()) return false;
  // A reference window that is gone, has another parent or is the window itself cancels only the
  // reordering; moving and sizing still go ahead.
  if (!(flags & SWP_NOZORDER) && after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST &&
      after != HWND_NOTOPMOST) {
    Window* a = Win(after);
    if (!a || a->parent != w->parent || after == hwnd) flags |= SWP_NOZORDER;
  }

  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // Makes the fields and flags of wp agree: suppressed fields get the current values, so later
  // code can use x, y, cx and cy unconditionally, and requests that match the current state gain
  // their SWP_NO flag. It must run again after anything edits wp.
  auto normalise = [&](Window* win) {
    RECT r = win->rcWindow;
    if (wp.flags & SWP_NOMOVE) {
      wp.x = r.left;
      wp.y = r.top;
    } else if (wp.x == r.left && wp.y == r.top) {
      wp.flags |= SWP_NOMOVE;
    }
    if (wp.flags & SWP_NOSIZE) {
      wp.cx = r.right - r.left;
      wp.cy = r.bottom - r.top;
    } else {
      if (wp.cx < 0) wp.cx = 0;
      if (wp.cy < 0) wp.cy = 0;
      if (wp.cx == r.right - r.left && wp.cy == r.bottom - r.top) wp.flags |= SWP_NOSIZE;
    }
    bool visible = (win->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one is dropped, so the flags that remain stand
    // for a real change of visibility.
    if (visible) wp.flags &= ~SWP_SHOWWINDOW;
    if (!visible) wp.flags &= ~SWP_HIDEWINDOW;
    if (!(wp.flags & SWP_NOZORDER) && ZOrderUnchanged(win, wp.hwndInsertAfter)) wp.flags |= SWP_NOZORDER;
  };
  normalise(w);
  const UINT kNothing = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  auto noop = [&] {
    return (wp.flags & kNothing) == kNothing && !(wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
  };
  bool activate = !(wp.flags & SWP_NOACTIVATE) && IsTopLevel(w) && !(wp.flags & SWP_HIDEWINDOW);
  // Nothing to change means no position messages and no repaint, yet a visible top-level window
  // can still be activated.
  if (noop()) {
    if (activate && (w->style & WS_VISIBLE) && Wm().active != hwnd) ActivateWindow(hwnd, WA_ACTIVE);
    return true;
  }

  // Tracking limits apply to sizable and overlapped windows. Iconic and zoomed ones are exempt,
  // since the minimum would otherwise inflate an icon; ShowWindow therefore sets those states
  // before calling here.
  if (!(wp.flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) && !w->iconic &&
      !w->zoomed) {
    MINMAXINFO mmi;
    GetMinMaxInfo(hwnd, &mmi);
    if (!(w = Win(hwnd))) return false;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    wp.cx = std::clamp<int>(wp.cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp.cy = std::clamp<int>(wp.cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    wp.flags &= ~SWP_NOSIZE;
    normalise(w);
  }

  Send(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  if (!(w = Win(hwnd))) return false;
  // The handler may have edited wp. To move or size the window it must also clear SWP_NOMOVE or
  // SWP_NOSIZE, or its numbers are replaced by the current ones here.
  normalise(w);

  // The old visibility, region and rectangles must be captured before the z-order, geometry and
  // style change, as the repaint below works from the difference.
  bool wasShown = IsVisibleChain(hwnd);
  Region before = wasShown ? VisibleRegion(hwnd, false) : Region();
  RECT oldWindow = w->rcWindow, oldClient = w->rcClient;
  RECT oldClientScreen = ClientRectOnScreen(hwnd);
  CaretHideForPaint(hwnd);

  if (!(wp.flags & SWP_NOZORDER)) ApplyZOrder(w, wp.hwndInsertAfter);

  RECT newWindow{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  RECT newClient;
  UINT wvr = 0;
  if (!(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    // On entry the first rectangle is the proposed window; on return it holds the new client area.
    // The other two carry the old window and old client rectangles.
    p.rgrc[0] = newWindow;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = oldClient;
    // The handler gets a copy, so it can no longer alter the position being applied.
    WINDOWPOS copy = wp;
    p.lppos = &copy;
    wvr = (UINT)Send(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    if (!(w = Win(hwnd))) return false;
    newClient = p.rgrc[0];
    // A window smaller than its frame can yield an inverted client area; it is collapsed to zero
    // size.
    if (newClient.right < newClient.left) newClient.right = newClient.left;
    if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
  } else {
    // A pure move shifts the client area with the window: from (10, 10) to (30, 15) adds 20 and 5.
    newClient = RectOffset(oldClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  }
  w->rcWindow = newWindow;
  w->rcClient = newClient;
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;

  // The state flag is taken from the caller's original flags too, so it reaches
  // WM_WINDOWPOSCHANGED even if the handler of WM_WINDOWPOSCHANGING overwrote it.
  UINT changed = wp.flags | (flags & kSwpStateChanged);
  wp.flags &= ~kSwpStateChanged;
  int oldCW = oldClient.right - oldClient.left, oldCH = oldClient.bottom - oldClient.top;
  int newCW = newClient.right - newClient.left, newCH = newClient.bottom - newClient.top;
  if (oldCW == newCW && oldCH == newCH) changed |= kSwpNoClientSize;
  RECT newClientScreen = ClientRectOnScreen(hwnd);
  if (oldClient.left == newClient.left && oldClient.top == newClient.top) changed |= kSwpNoClientMove;

  bool shown = IsVisibleChain(hwnd);
  if (!(wp.flags & SWP_NOREDRAW)) {
    if (shown) {
      // Compared in screen coordinates. A changed frame or a window that was not visible before
      // also counts as moved, which forces a full repaint.
      bool moved = newClientScreen.left != oldClientScreen.left || newClientScreen.top != oldClientScreen.top ||
                   (wp.flags & SWP_FRAMECHANGED) || !wasShown;
      bool sized = !(changed & kSwpNoClientSize);
      UINT cstyle = w->cls ? w->cls->style : 0;
      bool whole = moved || (sized && (((cstyle & CS_HREDRAW) && oldCW != newCW) ||
                                       ((cstyle & CS_VREDRAW) && oldCH != newCH) || (wvr & WVR_REDRAW)));
      if (whole) {
        InvalidateFrame(hwnd);
        InvalidateClient(hwnd, Region(RECT{0, 0, newCW, newCH}), true, Kids::All);
      } else {
        if (!(wp.flags & SWP_NOSIZE)) InvalidateFrame(hwnd);
        if (sized) {
          // Only the added strip needs painting: growing from 100x50 to 120x50 invalidates x from
          // 100 to 120, and shrinking leaves this empty.
          Region grown(RECT{0, 0, newCW, newCH});
          grown.Subtract(RECT{0, 0, oldCW, oldCH});
          InvalidateClient(hwnd, grown, true, Kids::Default);
        }
      }
      // What the window covered before and shows now (raised above a sibling).
      Region now = VisibleRegion(hwnd, false);
      Region uncovered = now;
      uncovered.Subtract(before);
      if (!uncovered.Empty() && !whole) ExposeScreen(uncovered);
      // What remains is the area the window has given up, so whatever lies there must be
      // repainted. For a window that is now hidden, that is its whole former region.
      before.Subtract(now);
    }
    if (!before.Empty()) ExposeScreen(before);
  }
  RefreshOpenDCs();
  CaretShowAfterPaint(hwnd);

  if (wp.flags & SWP_HIDEWINDOW) WindowGoingAway(hwnd, false);

  WINDOWPOS done = wp;
  done.flags = changed;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
  // The change has already been applied, so losing the window in the handler still counts as
  // success.
  if (!(w = Win(hwnd))) return true;

  if (activate && (w->style & WS_VISIBLE) && Wm().active != hwnd) ActivateWindow(hwnd, WA_ACTIVE);
  return true;
}

}  // namespace kv::user

using namespace kv::user;

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosInternal(hwnd, after, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window is activated too, even when it is
// already in front.
void BringWindowToTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// Where an iconic window sits: icons line up along the bottom of the parent's area.
RECT IconRect(Window* w) {
  RECT area = w->parent && !IsTopLevel(w) ? Win(w->parent)->rcClient : ScreenRect();
  int iw = GetSystemMetrics(SM_CXICON), ih = GetSystemMetrics(SM_CYICON);
  int spacing = GetSystemMetrics(SM_CXICONSPACING);
  // Each other iconic sibling takes one slot. With spacing 75 and icons 32 wide, two of them put
  // this icon at x = 21 + 150 = 171.
  int slot = 0;
  if (Window* p = Win(w->parent))
    for (HWND s : p->children)
      if (Window* sw = Win(s); sw && sw != w && sw->iconic) ++slot;
  int x = (spacing - iw) / 2 + slot * spacing;
  int y = (area.bottom - area.top) - ih - GetSystemMetrics(SM_CYCAPTION);
  return RECT{x, y, x + iw, y + ih};
}

}  // namespace

// Turns the command into a target state plus flags for SetWindowPosInternal. The result is the
// window's own earlier WS_VISIBLE bit, regardless of its parents and of whether anything changed.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = Win(hwnd);
  if (!w || hwnd == Desktop()) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  UINT swp = SWP_NOZORDER;
  bool show = true;
  bool activate = true;
  enum { kKeep, kRestore, kMinimize, kMaximize } state = kKeep;
  switch (cmd) {
    case SW_HIDE:
      show = false;
      activate = false;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      state = (w->iconic || w->zoomed) ? kRestore : kKeep;
      break;
    case SW_SHOWNOACTIVATE:
      state = (w->iconic || w->zoomed) ? kRestore : kKeep;
      activate = false;
      break;
    case SW_SHOW:
      break;
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOWMINIMIZED:
      state = kMinimize;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      state = kMinimize;
      activate = false;
      break;
    case SW_SHOWMAXIMIZED:
      state = kMaximize;
      break;
    default:
      return wasVisible;
  }
  // A state already reached becomes kKeep, so the icon slot or maximised rectangle isn't worked
  // out again.
  if (state == kMinimize && w->iconic) state = kKeep;
  if (state == kMaximize && w->zoomed) state = kKeep;
  if (state == kKeep && show == (bool)wasVisible) {
    // SW_SHOW isn't listed, so on an already visible window it does nothing at all.
    if (show && activate && IsTopLevel(w) &&
        (cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOWMINIMIZED) &&
        Wm().active != hwnd)
      ActivateWindow(hwnd, WA_ACTIVE);
    return wasVisible;
  }

  if (show != (bool)wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Win(hwnd))) return wasVisible;
  }

  RECT target = w->rcWindow;
  swp |= SWP_NOMOVE | SWP_NOSIZE;
  if (state != kKeep) {
    // The rectangle is saved only when leaving the normal state, so going from minimised to
    // maximised keeps the original size for a later restore.
    if (!w->iconic && !w->zoomed) w->restore = w->rcWindow;
    swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    // SWP_FRAMECHANGED forces a new client area calculation and repaint even if the target
    // rectangle equals the current one.
    swp |= SWP_FRAMECHANGED | kSwpStateChanged;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    w->iconic = w->zoomed = false;
    if (state == kMinimize) {
      target = IconRect(w);
      w->iconic = true;
      w->style |= WS_MINIMIZE;
    } else if (state == kMaximize) {
      MINMAXINFO mmi;
      GetMinMaxInfo(hwnd, &mmi);
      if (!(w = Win(hwnd))) return wasVisible;
      target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                    mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
      w->zoomed = true;
      w->style |= WS_MAXIMIZE;
    } else {
      target = w->restore;
    }
  }
  if (show && !wasVisible) swp |= SWP_SHOWWINDOW;
  if (!show) swp |= SWP_HIDEWINDOW;
  if (!activate || !IsTopLevel(w)) swp |= SWP_NOACTIVATE;
  SetWindowPosInternal(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                       swp);
  // Minimising without activation would leave the active window iconic, so activation passes to
  // another one.
  if (state == kMinimize && !activate && Wm().active == hwnd) ActivateWindow(NextWindowToActivate(hwnd), WA_ACTIVE);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(hwnd) ? TRUE : FALSE; }

BOOL IsIconic(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && w->iconic;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && w->zoomed;
}

void GetWindowRect(HWND hwnd, LPRECT rc) {
  if (!rc) return;
  if (!Win(hwnd)) {
    *rc = RECT{};
    return;
  }
  if (hwnd == Desktop()) {
    *rc = ScreenRect();
    return;
  }
  *rc = WindowRectOnScreen(hwnd);
}

void GetClientRect(HWND hwnd, LPRECT rc) {
  if (!rc) return;
  Window* w = Win(hwnd);
  if (!w) {
    *rc = RECT{};
    return;
  }
  if (hwnd == Desktop()) {
    *rc = ScreenRect();
    return;
  }
  *rc = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

void ClientToScreen(HWND hwnd, LPPOINT pt) {
  if (!pt || !Win(hwnd)) return;
  POINT o = ClientOriginOnScreen(hwnd);
  pt->x += o.x;
  pt->y += o.y;
}

void ScreenToClient(HWND hwnd, LPPOINT pt) {
  if (!pt || !Win(hwnd)) return;
  POINT o = ClientOriginOnScreen(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
}

// A null handle stands for the screen. With origins (100, 100) and (30, 40), the point (5, 5)
// becomes (75, 65). An invalid handle leaves the points untouched.
void MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  if (!pts) return;
  if ((from && !Win(from)) || (to && !Win(to))) return;
  POINT a = from ? ClientOriginOnScreen(from) : POINT{0, 0};
  POINT b = to ? ClientOriginOnScreen(to) : POINT{0, 0};
  for (UINT i = 0; i < n; ++i) {
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
}

// The right and bottom edges are excluded, so adjoining rectangles never both claim a point.
static bool PtIn(const RECT& r, POINT pt) {
  return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// Descends from the desktop, taking the frontmost visible child under the point at each level. The
// desktop itself is never returned; a point over no window gives null.
HWND WindowFromPoint(POINT pt) {
  HWND found = nullptr;
  HWND level = Desktop();
  for (;;) {
    Window* p = Win(level);
    HWND next = nullptr;
    for (HWND c : p->children) {
      Window* cw = Win(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      if (!PtIn(WindowRectOnScreen(c), pt)) continue;
      if ((cw->style & WS_DISABLED) && !IsTopLevel(cw)) continue;  // disabled children: the parent
      next = c;
      break;
    }
    if (!next) break;
    found = next;
    Window* nw = Win(next);
    // Children are searched only inside the client area, so a hit on the frame or on an icon ends
    // at this window.
    if (nw->iconic || !PtIn(ClientRectOnScreen(next), pt)) break;
    level = next;
  }
  return found;
}

// The point is in the parent's client coordinates. Only direct children are tested, and hidden or
// disabled ones count as well; the parent is returned when none matches, null when the point is
// outside it.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = Win(parent);
  if (!p) return nullptr;
  RECT client{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
  if (parent == Desktop()) client = ScreenRect();
  if (!PtIn(client, pt)) return nullptr;
  for (HWND c : p->children) {
    Window* cw = Win(c);
    if (cw && PtIn(cw->rcWindow, pt)) return c;
  }
  return parent;
}

// Measures the frame by running NcCalcSize on a probe rectangle. If the client comes back as (4,
// 23, 996, 996), the rectangle grows by 4 on the left, right and bottom and by 23 at the top.
void AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rc) return;
  RECT probe{0, 0, 1000, 1000};
  RECT client = probe;
  // The scroll bar styles are masked out, so the result leaves no room for scroll bars.
  NcCalcSize(style & ~(WS_HSCROLL | WS_VSCROLL), exStyle, menu, 0, &client);
  rc->left -= client.left - probe.left;
  rc->top -= client.top - probe.top;
  rc->right += probe.right - client.right;
  rc->bottom += probe.bottom - client.bottom;
}

void AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu) { AdjustWindowRectEx(rc, style, menu, 0); }
