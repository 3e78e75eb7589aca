// Painting: update regions, WM_PAINT made when the queue is empty (parent before child) or at once
// by UpdateWindow, BeginPaint/EndPaint with WM_NCPAINT and WM_ERASEBKGND, validation, scrolling.
// Invalidating never paints by itself.
#include <algorithm>

#include "platform/gdi/window_dc.h"
#include "platform/user/wm.h"

namespace kv::user {

static RECT ClientBox(const Window* w) {
  if (w->hwnd == Desktop()) return ScreenRect();
  return RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

// Clips the region to the client area, adds it to the pending update and recurses into children.
// Each child gets its part in its own client coordinates: with the child's client area at (10,20),
// a part (15,25)-(30,40) arrives as (5,5)-(20,20). The erase flag is only ever set here, so a
// later call without erase keeps an earlier request.
void InvalidateClient(HWND hwnd, const Region& clientRgn, bool erase, Kids kids) {
  Window* w = Win(hwnd);
  if (!w || !IsVisibleChain(hwnd)) return;
  Region rgn = clientRgn;
  rgn.Intersect(ClientBox(w));
  if (rgn.Empty()) return;
  w->update.Add(rgn);
  if (erase) w->erase = true;
  // Since `kids` is passed on unchanged, Default is decided anew at each level: the descent stops
  // at the first window with WS_CLIPCHILDREN.
  bool withKids = kids == Kids::All || (kids == Kids::Default && !(w->style & WS_CLIPCHILDREN));
  if (!withKids) return;
  std::vector<HWND> children = w->children;
  for (HWND c : children) {
    Window* cw = Win(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    Region part = rgn;
    part.Intersect(cw->rcWindow);
    if (part.Empty()) continue;
    // What lies in the child's window rectangle but outside its client rectangle is frame; only
    // then is its WM_NCPAINT needed.
    Region frame = part;
    frame.Subtract(cw->rcClient);
    if (!frame.Empty()) cw->ncPaint = true;
    part.Offset(-cw->rcClient.left, -cw->rcClient.top);
    InvalidateClient(c, part, erase, kids);
  }
}

void InvalidateFrame(HWND hwnd) {
  Window* w = Win(hwnd);
  if (w && IsVisibleChain(hwnd)) w->ncPaint = true;
}

void ValidateClient(HWND hwnd, const Region* clientRgn) {
  Window* w = Win(hwnd);
  if (!w) return;
  if (clientRgn)
    w->update.Subtract(*clientRgn);
  else
    w->update.Clear();
  // The erase request lasts as long as some update area does; a partial validation must not lose
  // it for the rest.
  if (w->update.Empty()) w->erase = false;
}

// A pending frame alone does not count: it is sent as WM_NCPAINT, not through WM_PAINT.
bool NeedsPaint(const Window* w) { return !w->update.Empty() || w->internalPaint; }

HWND FindWindowToPaint(HWND filter) {
  // One pass over the table first: an idle queue is asked often and mostly nothing waits.
  if (!Wm().windows.AnyOf([](const Window& w) { return NeedsPaint(&w); })) return nullptr;
  // Preorder puts a parent ahead of its children, so the parent is painted first. The filter
  // matches one window exactly and does not take in its children.
  for (HWND h : AllWindowsPreorder(Desktop())) {
    Window* w = Win(h);
    if (!w || !IsVisibleChain(h) || !NeedsPaint(w)) continue;
    if (filter && h != filter) continue;
    return h;
  }
  return nullptr;
}

// A child's frame waits while a parent that paints over its children (no WS_CLIPCHILDREN) still
// has to paint: the parent's erasing would cover the frame again.
static bool ParentWillPaintOver(const Window* w) {
  for (const Window* p = Win(w->parent); p && p->hwnd != Desktop(); p = Win(p->parent)) {
    if (NeedsPaint(p) && !(p->style & WS_CLIPCHILDREN)) return true;
    if (IsTopLevel(p)) break;
  }
  return false;
}

// Returns whether any WM_NCPAINT was sent. A child held back by ParentWillPaintOver keeps its flag
// for a later call.
bool PaintPendingFrames(HWND filter) {
  if (!Wm().windows.AnyOf([](const Window& w) { return w.ncPaint; })) return false;
  bool any = false;
  for (HWND h : AllWindowsPreorder(Desktop())) {
    Window* w = Win(h);
    if (!w || !w->ncPaint || (filter && h != filter)) continue;
    if (!IsTopLevel(w) && ParentWillPaintOver(w)) continue;
    // Cleared before sending, so a frame invalidated by the handler stays pending. Hidden windows
    // and the desktop lose the flag without a message.
    w->ncPaint = false;
    if (!IsVisibleChain(h) || h == Desktop()) continue;
    Send(h, WM_NCPAINT, 1, 0);
    any = true;
  }
  return any;
}

// A DC of the client area that draws only inside the update region (screen coordinates).
static HDC PaintDC(HWND hwnd, const Region& updateClient) {
  HDC dc = OpenWindowDC(hwnd, false);
  if (!dc) return nullptr;
  Region screenUpdate = updateClient;
  // The update region is in client coordinates but the DC's paint region is in screen ones: with
  // the client origin at (100,50), (0,0)-(10,10) becomes (100,50)-(110,60).
  POINT o = hwnd == Desktop() ? POINT{0, 0} : ClientOriginOnScreen(hwnd);
  screenUpdate.Offset(o.x, o.y);
  HRGN paint = MakeHrgn(screenUpdate);
  kv::gdi::SetDCPaintRegion(dc, paint);
  DeleteObject(paint);
  return dc;
}

static void EndPaintDC(HWND hwnd, HDC dc) {
  kv::gdi::SetDCPaintRegion(dc, nullptr);
  CloseWindowDC(hwnd, dc);
}

// Sends the due frame and background messages but leaves the update region alone, so WM_PAINT
// still follows.
void EraseNow(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || !IsVisibleChain(hwnd)) return;
  if (w->ncPaint && hwnd != Desktop()) {
    w->ncPaint = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, so the pointer is looked up again after a Send
    // before it is used.
    if (!(w = Win(hwnd))) return;
  }
  if (!w->erase || w->update.Empty()) return;
  w->erase = false;
  Region upd = w->update;
  HDC dc = PaintDC(hwnd, upd);
  if (!dc) return;
  if (Send(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0)
    if (Window* after = Win(hwnd)) after->erase = true;  // still to be erased in BeginPaint
  EndPaintDC(hwnd, dc);
}

// Paints a window and, if asked, its descendants, parent first. WM_PAINT is sent at most once per
// window, so a handler that leaves its update region pending causes no endless loop here.
void PaintNow(HWND hwnd, bool children) {
  Window* w = Win(hwnd);
  if (!w || !IsVisibleChain(hwnd)) return;
  // A frame is sent from here only when no WM_PAINT is due; otherwise BeginPaint sends it.
  if (w->ncPaint && !NeedsPaint(w) && hwnd != Desktop()) {
    w->ncPaint = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = Win(hwnd))) return;
  }
  if (NeedsPaint(w)) {
    Send(hwnd, WM_PAINT, 0, 0);
    if (!(w = Win(hwnd))) return;
    w->internalPaint = false;
  }
  if (!children) return;
  // Handlers may create or destroy children during the loop, so it runs over a copy; PaintNow
  // returns at once for a handle that no longer has a window.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) PaintNow(c, true);
}

}  // namespace kv::user

using namespace kv::user;

void InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
  if (!hwnd) {  // the whole screen
    ExposeScreen(Region(ScreenRect()));
    return;
  }
  Window* w = Win(hwnd);
  if (!w) return;
  InvalidateClient(hwnd, Region(rc ? *rc : ClientBox(w)), erase != FALSE, Kids::Default);
}

void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL erase) {
  Window* w = Win(hwnd);
  if (!w) return;
  InvalidateClient(hwnd, hrgn ? RegionFromHrgn(hrgn) : Region(ClientBox(w)), erase != FALSE, Kids::Default);
}

void ValidateRect(HWND hwnd, LPCRECT rc) {
  Window* w = Win(hwnd);
  if (!w) return;
  if (rc) {
    Region r(*rc);
    ValidateClient(hwnd, &r);
  } else {
    // Validating the whole window also drops its pending frame; validating a rectangle leaves the
    // frame due.
    ValidateClient(hwnd, nullptr);
    w->ncPaint = false;
  }
}

void ValidateRgn(HWND hwnd, HRGN hrgn) {
  if (!Win(hwnd)) return;
  if (!hrgn) {
    ValidateRect(hwnd, nullptr);
    return;
  }
  Region r = RegionFromHrgn(hrgn);
  ValidateClient(hwnd, &r);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
  Window* w = Win(hwnd);
  if (!w) {
    if (rc) *rc = RECT{};
    return FALSE;
  }
  Region upd = w->update;
  // The client area may have shrunk since the region was recorded, so it is clipped again to the
  // present size.
  upd.Intersect(ClientBox(w));
  // Taken before EraseNow, whose messages can run handlers that change the update region.
  if (rc) *rc = upd.Bounds();
  if (upd.Empty()) return FALSE;
  if (erase) EraseNow(hwnd);
  return TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL erase) {
  Window* w = Win(hwnd);
  if (!w || !hrgn) return ERROR;
  Region upd = w->update;
  upd.Intersect(ClientBox(w));
  HRGN copy = MakeHrgn(upd);
  // CombineRgn fills an existing region, so the caller must have created `hrgn`; its result tells
  // an empty, simple or complex region apart.
  int type = CombineRgn(hrgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  if (erase && !upd.Empty()) EraseNow(hwnd);
  return type;
}

void UpdateWindow(HWND hwnd) { PaintNow(hwnd, true); }

// Works in a fixed order: invalidate, validate, then paint or erase, so the last step sees the
// flags left by the first two. A region takes precedence over a rectangle, RDW_ALLCHILDREN over
// RDW_NOCHILDREN, and RDW_UPDATENOW over RDW_ERASENOW.
BOOL RedrawWindow(HWND hwnd, LPCRECT rc, HRGN hrgn, UINT flags) {
  if (!hwnd) hwnd = Desktop();
  Window* w = Win(hwnd);
  if (!w) return FALSE;
  Region area = hrgn ? RegionFromHrgn(hrgn) : Region(rc ? *rc : ClientBox(w));
  Kids kids = (flags & RDW_ALLCHILDREN) ? Kids::All : (flags & RDW_NOCHILDREN) ? Kids::None : Kids::Default;
  if (flags & RDW_INVALIDATE) {
    InvalidateClient(hwnd, area, (flags & RDW_ERASE) != 0, kids);
    if ((flags & RDW_FRAME) && !rc && !hrgn) InvalidateFrame(hwnd);
    if (flags & RDW_INTERNALPAINT)
      if (Window* again = Win(hwnd)) again->internalPaint = true;
  }
  if (flags & RDW_VALIDATE) {
    ValidateClient(hwnd, (rc || hrgn) ? &area : nullptr);
    if (Window* again = Win(hwnd)) {
      if (flags & RDW_NOINTERNALPAINT) again->internalPaint = false;
      if (flags & RDW_NOERASE) again->erase = false;
      if ((flags & RDW_NOFRAME) == 0 && !rc && !hrgn) again->ncPaint = false;
    }
  }
  if (flags & RDW_UPDATENOW) {
    PaintNow(hwnd, kids != Kids::None);
  } else if (flags & RDW_ERASENOW) {
    EraseNow(hwnd);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = Win(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  CaretHideForPaint(hwnd);
  // The frame goes first, and the update region is read only afterwards, so that anything its
  // handler invalidates is included in this paint.
  if (w->ncPaint && hwnd != Desktop()) {
    w->ncPaint = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = Win(hwnd))) return nullptr;
  }
  Region upd = w->update;
  upd.Intersect(ClientBox(w));
  // The pending state is taken and cleared before WM_ERASEBKGND is sent. Whatever the handlers
  // invalidate from here on counts as new and leads to another WM_PAINT.
  w->update.Clear();
  w->internalPaint = false;
  bool erase = w->erase;
  w->erase = false;
  HDC dc = PaintDC(hwnd, upd);
  ps->hdc = dc;
  ps->rcPaint = upd.Bounds();
  // A zero answer means the background was not erased, and fErase tells the caller to do it.
  if (dc && erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  // The DC is released even if the window was destroyed while painting; only the caret needs a
  // living window.
  if (ps && ps->hdc) EndPaintDC(hwnd, ps->hdc);
  if (Win(hwnd)) CaretShowAfterPaint(hwnd);
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN hrgnUpdate, LPRECT rcUpdate,
                   UINT flags) {
  Window* w = Win(hwnd);
  if (!w) return ERROR;
  RECT area = scroll ? *scroll : ClientBox(w);
  if (clip) RectIntersect(area, *clip, &area);
  CaretHideForPaint(hwnd);
  // Children move with the contents when the whole client area scrolls; then the area is simply
  // painted again, since covered and uncovered pixels moved apart.
  bool childMoved = false;
  if (!scroll || (flags & SW_SCROLLCHILDREN)) {
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
      Window* cw = Win(c);
      if (!cw) continue;
      RECT r = cw->rcWindow;
      // With a scroll rectangle, children that do not touch the area stay where they are.
      if (scroll && !RectIntersect(r, area, nullptr)) continue;
      SetWindowPosInternal(c, nullptr, r.left + dx, r.top + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      childMoved = true;
      if (Window* moved = Win(c)) {
        InvalidateFrame(c);
        InvalidateClient(c, Region(ClientBox(moved)), true, Kids::All);
      }
    }
    if (!(w = Win(hwnd))) return ERROR;
  }
  // The pending update moves with the contents.
  Region inArea = w->update;
  // Only the part inside the area shifts, and what leaves the area is dropped. With an area of
  // rows 0-100 and dy = -10, a pending strip at 50-60 moves to 40-50, while one at 0-10 vanishes.
  inArea.Intersect(area);
  w->update.Subtract(area);
  inArea.Offset(dx, dy);
  inArea.Intersect(area);
  w->update.Add(inArea);

  // Move the visible pixels, then repaint what scrolled in and what was covered.
  Region uncovered(area);
  // Without a DC nothing is copied, and the whole area stays in `uncovered`.
  HDC dc = childMoved || (dx == 0 && dy == 0) ? nullptr : OpenWindowDC(hwnd, false);
  if (dc) {
    RECT src = area;
    RECT dst = RectOffset(area, dx, dy);
    RECT both;
    // `both` is where copied pixels can land. For a 100 by 100 area and dy = -10 it is rows 0-90,
    // read from rows 10-100; if all is visible, rows 90-100 remain uncovered.
    if (RectIntersect(dst, area, &both)) {
      Region vis = VisibleRegion(hwnd, true);
      POINT o = ClientOriginOnScreen(hwnd);
      vis.Offset(-o.x, -o.y);
      // A pixel may be copied only if it was visible at its source and is visible at its target.
      // Those hidden at the source have nothing valid to copy and stay in `uncovered`.
      Region srcVis = vis;
      srcVis.Intersect(src);
      Region moved = srcVis;
      moved.Offset(dx, dy);
      moved.Intersect(area);
      moved.Intersect(vis);
      HRGN clipRgn = MakeHrgn(moved);
      // The clip takes device coordinates, the client origin being (0, 0).
      SelectClipRgn(dc, clipRgn);
      BitBlt(dc, both.left, both.top, both.right - both.left, both.bottom - both.top, dc, both.left - dx, both.top - dy,
             SRCCOPY);
      SelectClipRgn(dc, nullptr);
      DeleteObject(clipRgn);
      uncovered.Subtract(moved);
    }
    CloseWindowDC(hwnd, dc);
  }
  if (!(w = Win(hwnd))) return ERROR;
  if (dx == 0 && dy == 0 && !childMoved) uncovered.Clear();
  // Children are left out because those that moved were already invalidated in full above.
  if (flags & SW_INVALIDATE) InvalidateClient(hwnd, uncovered, (flags & SW_ERASE) != 0, Kids::None);
  if (rcUpdate) *rcUpdate = uncovered.Bounds();
  if (hrgnUpdate) {
    HRGN u = MakeHrgn(uncovered);
    CombineRgn(hrgnUpdate, u, nullptr, RGN_COPY);
    DeleteObject(u);
  }
  CaretShowAfterPaint(hwnd);
  // The rectangles are disjoint, so a single one means a simple region.
  return uncovered.Empty() ? NULLREGION : uncovered.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
  ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                 SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN));
}
