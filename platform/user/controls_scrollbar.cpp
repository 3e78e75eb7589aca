// Scroll bars: the scroll bar control ("SCROLLBAR") and the standard bars of WS_HSCROLL and
// WS_VSCROLL windows (drawn in the non-client area through the window manager's extension), with
// the scroll calls.
//
// A press on an arrow or on the track beside the thumb sends SB_LINE* or SB_PAGE* at once and
// again on the clock while the button stays down (the first repeat after kFirstRepeat, then every
// tick); dragging the thumb sends SB_THUMBTRACK with each new position and SB_THUMBPOSITION at
// the release; every press ends with SB_ENDSCROLL. The bar never moves its own position: the
// owner answers with SetScrollPos. A control notifies its parent with MAKELONG(pos, control); a
// window's own bar notifies the window with MAKELONG(pos, 0).
#include <algorithm>
#include <map>

#include "platform/user/controls_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/style_painter.h"

namespace kv::user::controls {
namespace {

constexpr UINT kRepeatTimer = 0xFFF1;  // the tracking loop's own timer id
// Both delays are in milliseconds. The longer first one lets a short click scroll a single step.
constexpr UINT kFirstRepeat = 330;
constexpr UINT kRepeat = 55;

// One bar's range and position. The default range 0..0 is empty, so a control's bar cannot be used
// until its range is set.
struct Bar {
  int min = 0;
  int max = 0;
  int pos = 0;
  UINT disabled = 0;  // ESB_DISABLE_* bits
  // While the thumb is dragged, where it is drawn.
  bool dragging = false;
  // Kept apart from pos, so the thumb follows the pointer whether or not the owner updates the
  // position during the drag.
  int dragPos = 0;
  // A Part value, set for the arrows alone; they are drawn pressed while it names them.
  int pressedPart = 0;
};

struct WindowBars {
  Bar horz{0, 100};
  Bar vert{0, 100};
};

struct ScrollControl {
  Bar bar;
};

// A std::map does not move its entries when others are added, so a Bar pointer stays valid until
// its own window's entry is erased.
std::map<HWND, WindowBars>& WindowBarMap() {
  static auto* m = new std::map<HWND, WindowBars>;
  return *m;
}

StateTable<ScrollControl>& Controls() {
  static auto* t = new StateTable<ScrollControl>;
  return *t;
}

// Listed in order along the bar. kNone is 0, so a stored part can be tested as true or false.
enum Part { kNone = 0, kArrowLess, kPageLess, kThumb, kPageMore, kArrowMore };

bool ControlVertical(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// The bar's state: a control's, or one of a window's own (made on first use, 0..100).
Bar* BarOf(HWND hwnd, int which) {
  // Gives null once the window is gone. Code that sends messages calls BarOf again afterwards to
  // find that out.
  if (!IsWindow(hwnd)) return nullptr;
  if (which == SB_CTL) {
    ScrollControl* s = Controls().Get(hwnd);
    return s ? &s->bar : nullptr;
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  static bool observing = false;
  if (!observing) {
    observing = true;
    // Registered once, at the first use of a window's bar. It drops the entry of a destroyed
    // window, so a new window with the same handle value starts from the defaults.
    AddDestroyObserver([](HWND h) { WindowBarMap().erase(h); });
  }
  WindowBars& w = WindowBarMap()[hwnd];
  return which == SB_HORZ ? &w.horz : &w.vert;
}

// Lengths along the bar: the arrows, the track between them and the thumb.
struct Geometry {
  int length = 0;
  int arrow = 0;
  int thumbStart = 0;
  int thumbSize = 0;  // 0: no thumb
};

// An empty range or both arrows disabled makes the whole bar dead; with one arrow disabled the
// rest still works.
bool Usable(const Bar& b, bool windowEnabled) {
  return windowEnabled && b.max > b.min && (b.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
}

// Works out the bar's layout for both painting and hit testing, so what is drawn and what is
// pressed agree.
Geometry Measure(const Bar& b, int length, int thickness, bool usable) {
  Geometry g;
  g.length = length;
  // The arrows are square until the bar is too short: with length 20 and thickness 16 each gets 10
  // and no track is left.
  g.arrow = std::min(thickness, length / 2);
  int track = length - 2 * g.arrow;
  int thumb = thickness;
  // Without room for a whole thumb, or on a dead bar, thumbSize stays 0 and no thumb is drawn.
  if (usable && track >= thumb) {
    int p = b.dragging ? b.dragPos : b.pos;
    int range = b.max - b.min;
    g.thumbSize = thumb;
    // The thumb's start moves over the track less its own size. With length 132, thickness 16,
    // range 0..100 and position 50, that is 16 + 50 * 84 / 100 = 58. The 64-bit product keeps wide
    // ranges from overflowing.
    g.thumbStart = g.arrow + (int)((int64_t)(std::clamp(p, b.min, b.max) - b.min) * (track - thumb) / range);
  }
  return g;
}

// Each part includes its first pixel and not its last bound. With the thumb at 58 and size 16,
// offset 57 is still page-less, 58 to 73 are the thumb, and 74 begins page-more.
Part PartAt(const Geometry& g, int along) {
  if (along < 0 || along >= g.length) return kNone;
  if (along < g.arrow) return kArrowLess;
  if (along >= g.length - g.arrow) return kArrowMore;
  // Without a thumb there is nothing to page towards, so a press on the track does nothing.
  if (!g.thumbSize) return kNone;
  if (along < g.thumbStart) return kPageLess;
  if (along < g.thumbStart + g.thumbSize) return kThumb;
  return kPageMore;
}

// Paints a bar into r of dc.
void PaintBar(HDC dc, const RECT& r, const Bar& b, bool vertical, bool windowEnabled, HBRUSH track) {
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  if (length <= 0 || thick <= 0) return;
  bool usable = Usable(b, windowEnabled);
  Geometry g = Measure(b, length, thick, usable);
  // Turns offsets along the bar into a rectangle across its full thickness, so the code below
  // serves both directions.
  auto span = [&](int a, int z) {
    return vertical ? RECT{r.left, r.top + a, r.right, r.top + z} : RECT{r.left + a, r.top, r.left + z, r.bottom};
  };
  bool lessOn = usable && !(b.disabled & ESB_DISABLE_LTUP), moreOn = usable && !(b.disabled & ESB_DISABLE_RTDN);
  style::ScrollArrow(dc, span(0, g.arrow), vertical ? style::Arrow::Up : style::Arrow::Left,
                     b.pressedPart == kArrowLess, lessOn);
  style::ScrollArrow(dc, span(length - g.arrow, length), vertical ? style::Arrow::Down : style::Arrow::Right,
                     b.pressedPart == kArrowMore, moreOn);
  RECT t = span(g.arrow, length - g.arrow);
  if (t.right > t.left && t.bottom > t.top) {
    FillRect(dc, &t, track ? track : GetSysColorBrush(COLOR_SCROLLBAR));
    // The track's outline joins the arrows' frames.
    if (vertical) {
      style::VLine(dc, t.left, t.top, t.bottom, COLOR_WINDOWFRAME);
      style::VLine(dc, t.right - 1, t.top, t.bottom, COLOR_WINDOWFRAME);
    } else {
      style::HLine(dc, t.left, t.right, t.top, COLOR_WINDOWFRAME);
      style::HLine(dc, t.left, t.right, t.bottom - 1, COLOR_WINDOWFRAME);
    }
  }
  if (g.thumbSize) style::ScrollThumb(dc, span(g.thumbStart, g.thumbStart + g.thumbSize));
}

// A window's own bar rectangle in window coordinates (empty when it has none).
RECT WindowBarRect(HWND hwnd, int which) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  if (!(style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return RECT{};
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  // The distance from the window's corner to the client area. The bars lie just outside the client
  // area, to its right and below it.
  int cx = o.x - wr.left, cy = o.y - wr.top;
  if (which == SB_VERT) return RECT{cx + cr.right, cy, cx + cr.right + GetSystemMetrics(SM_CXVSCROLL), cy + cr.bottom};
  return RECT{cx, cy + cr.bottom, cx + cr.right, cy + cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

void PaintControl(HWND hwnd, HDC dc) {
  ScrollControl* s = Controls().Get(hwnd);
  if (!s || !dc) return;
  RECT r = ClientRect(hwnd);
  if (GetWindowLong(hwnd, GWL_STYLE) & SBS_SIZEBOX) {
    style::FillFace(dc, r);
    return;
  }
  HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_SCROLLBAR);
  PaintBar(dc, r, s->bar, ControlVertical(hwnd), IsWindowEnabled(hwnd) != FALSE, brush);
}

void RedrawBar(HWND hwnd, int which) {
  if (!IsWindowVisible(hwnd)) return;
  if (which == SB_CTL) {
    HDC dc = GetDC(hwnd);
    PaintControl(hwnd, dc);
    ReleaseDC(hwnd, dc);
    return;
  }
  RECT r = WindowBarRect(hwnd, which);
  Bar* b = BarOf(hwnd, which);
  if (!b || r.right <= r.left || r.bottom <= r.top) return;
  // A window's own bar is outside the client area, so it needs the dc of the whole window, whose
  // origin matches the coordinates from WindowBarRect.
  HDC dc = GetWindowDC(hwnd);
  PaintBar(dc, r, *b, which == SB_VERT, IsWindowEnabled(hwnd) != FALSE, nullptr);
  ReleaseDC(hwnd, dc);
}

// The same codes serve horizontal bars, where line up means left. The thumb has no code here;
// Track deals with it separately.
int CodeFor(Part p) {
  switch (p) {
    case kArrowLess:
      return SB_LINEUP;
    case kArrowMore:
      return SB_LINEDOWN;
    case kPageLess:
      return SB_PAGEUP;
    case kPageMore:
      return SB_PAGEDOWN;
    default:
      return -1;
  }
}

// The press on a bar of `owner` (a control: which == SB_CTL) at a screen point, tracked until the
// release. `barScreen` is the bar's rectangle on the screen.
void Track(HWND owner, int which, POINT screenPt) {
  Bar* b = BarOf(owner, which);
  if (!b) return;
  bool vertical = which == SB_CTL ? ControlVertical(owner) : which == SB_VERT;
  // Measured anew at each use, because the owner may move or resize the window while it handles a
  // scroll message.
  auto barRect = [&]() {
    RECT r;
    if (which == SB_CTL) {
      r = ClientRect(owner);
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      OffsetRect(&r, o.x, o.y);
    } else {
      RECT wr;
      GetWindowRect(owner, &wr);
      r = WindowBarRect(owner, which);
      OffsetRect(&r, wr.left, wr.top);
    }
    return r;
  };
  auto geometry = [&](const Bar& bar) {
    RECT r = barRect();
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    return Measure(bar, length, thick, Usable(bar, IsWindowEnabled(owner) != FALSE));
  };
  auto along = [&](POINT screen) {
    RECT r = barRect();
    return vertical ? screen.y - r.top : screen.x - r.left;
  };
  if (!Usable(*b, IsWindowEnabled(owner) != FALSE)) return;
  Part part = PartAt(geometry(*b), along(screenPt));
  if (part == kNone) return;
  if ((part == kArrowLess && (b->disabled & ESB_DISABLE_LTUP)) ||
      (part == kArrowMore && (b->disabled & ESB_DISABLE_RTDN)))
    return;

  // A control reports to its parent and names itself in the high word of lParam; a window's own
  // bar reports to the window with 0 there.
  HWND target = which == SB_CTL ? GetParent(owner) : owner;
  WORD self = which == SB_CTL ? HandleToWord(owner) : 0;
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  // The owner's handler runs before this returns and may destroy the window, so a Bar pointer from
  // before must not be used after it.
  auto send = [&](int code, int pos) { SendMessage(target, msg, (WPARAM)code, MAKELPARAM((WORD)(int16_t)pos, self)); };
  auto toScreen = [&](POINT client) {
    ClientToScreen(owner, &client);
    return client;
  };

  if (part == kThumb) {
    Geometry g = geometry(*b);
    // Where in the thumb it was grabbed; taking this off later keeps the thumb from jumping under
    // the pointer.
    int grab = along(screenPt) - g.thumbStart;
    b->dragging = true;
    b->dragPos = b->pos;
    int last = b->pos;
    TrackMouse(owner, 0, [&](UINT m, POINT pt) {
      // Returning false ends the tracking when the bar is gone.
      Bar* bar = BarOf(owner, which);
      if (!bar) return false;
      if (m != WM_MOUSEMOVE && m != WM_LBUTTONUP) return true;
      Geometry now = geometry(*bar);
      // Here the track is the distance the thumb can travel, without the thumb's own size.
      int track = now.length - 2 * now.arrow - now.thumbSize;
      int offset = std::clamp(along(toScreen(pt)) - grab - now.arrow, 0, std::max(0, track));
      // The reverse of the sum in Measure, rounded to the nearest position: with a travel of 84
      // and range 0..100, offset 42 gives (4200 + 42) / 84 = 50. With no travel it stays at min.
      int pos = track > 0 ? bar->min + (int)(((int64_t)offset * (bar->max - bar->min) + track / 2) / track) : bar->min;
      // Several pixels can mean the same position; the owner hears of it once.
      if (pos != last) {
        last = pos;
        bar->dragPos = pos;
        RedrawBar(owner, which);
        send(SB_THUMBTRACK, pos);
      }
      return true;
    });
    // Cleared before the final messages, so a redraw from the owner's SetScrollPos already shows
    // the real position.
    if ((b = BarOf(owner, which))) b->dragging = false;
    send(SB_THUMBPOSITION, last);
    send(SB_ENDSCROLL, 0);
    // Draws the thumb at pos, so it goes back to its old place if the owner did not accept the
    // move.
    if (IsWindow(owner)) RedrawBar(owner, which);
    return;
  }

  int code = CodeFor(part);
  bool arrow = part == kArrowLess || part == kArrowMore;
  if (arrow) {
    b->pressedPart = part;
    RedrawBar(owner, which);
  }
  send(code, 0);
  // Started after the first message has been handled, so a slow owner does not use up the first
  // delay.
  SetTimer(owner, kRepeatTimer, kFirstRepeat, nullptr);
  TrackMouse(owner, kRepeatTimer, [&](UINT m, POINT pt) {
    Bar* bar = BarOf(owner, which);
    if (!bar) return false;
    Part under = PartAt(geometry(*bar), along(toScreen(pt)));
    if (m == WM_TIMER) {
      // Setting the same timer id again replaces the long first delay with the short one.
      SetTimer(owner, kRepeatTimer, kRepeat, nullptr);
      // Repeats pause while the pointer is off the pressed part. On the track they also stop once
      // the thumb has come under the pointer, because the part is then kThumb.
      if (under == part) send(code, 0);
    } else if (m == WM_MOUSEMOVE && arrow) {
      // The arrow springs back when the pointer leaves it and goes down again on return, while the
      // button stays held.
      int pressed = under == part ? part : kNone;
      if (pressed != bar->pressedPart) {
        bar->pressedPart = pressed;
        RedrawBar(owner, which);
      }
    }
    return true;
  });
  if (IsWindow(owner)) KillTimer(owner, kRepeatTimer);
  // The bar is fetched again because the owner may have destroyed it during the repeats.
  if ((b = BarOf(owner, which)) && b->pressedPart) {
    b->pressedPart = kNone;
    RedrawBar(owner, which);
  }
  send(SB_ENDSCROLL, 0);
}

void KeyScroll(HWND hwnd, int vk) {
  int code = -1;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
    default:
      return;
  }
  // Sends no SB_ENDSCROLL; that follows at WM_KEYUP, so a held key gives many steps and one end.
  SendMessage(GetParent(hwnd), ControlVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, (WPARAM)code,
              MAKELPARAM(0, HandleToWord(hwnd)));
}

}  // namespace

void TrackWindowScrollBar(HWND hwnd, int bar, POINT screenPt) { Track(hwnd, bar, screenPt); }

void InstallWindowScrollBars() {
  NonClientExtension ext = GetNonClientExtension();
  // Has to be saved before ncMouseDown is replaced below, or the earlier handler would be lost.
  auto previousDown = ext.ncMouseDown;
  ext.paintScrollBar = [](HWND hwnd, int which, HDC dc, const RECT& r) {
    // SB_BOTH stands for the corner where the two bars meet, which gets the plain face colour.
    if (which == SB_BOTH) {
      style::FillFace(dc, r);
      return;
    }
    if (Bar* b = BarOf(hwnd, which)) PaintBar(dc, r, *b, which == SB_VERT, IsWindowEnabled(hwnd) != FALSE, nullptr);
  };
  // Presses on the menu bar stay with whoever handled them before.
  ext.ncMouseDown = [previousDown](HWND hwnd, UINT msg, int hit, POINT pt) {
    if (hit == HTHSCROLL || hit == HTVSCROLL)
      Track(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, pt);
    else if (previousDown)
      previousDown(hwnd, msg, hit, pt);
  };
  // The extension was read first and only two members changed, so its other handlers stay in
  // force.
  SetNonClientExtension(ext);
}

LRESULT CALLBACK ScrollBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) Controls().Create(hwnd);
  ScrollControl* s = Controls().Get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      Controls().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PaintScope ps(hwnd, nullptr, wParam);
      PaintControl(hwnd, ps.dc());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      RedrawBar(hwnd, SB_CTL);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLong(hwnd, GWL_STYLE) & SBS_SIZEBOX) return 0;
      // A press takes the focus only if the control is a tab stop; otherwise the focus stays where
      // it was.
      if ((GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
      POINT pt = PointOf(lParam);
      // Track works in screen points, so that controls and windows' own bars share one path.
      ClientToScreen(hwnd, &pt);
      Track(hwnd, SB_CTL, pt);
      return 0;
    }
    case WM_KEYDOWN:
      KeyScroll(hwnd, (int)wParam);
      return 0;
    case WM_KEYUP:
      // The same keys as in KeyScroll, so each key that scrolls also ends its scroll.
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        SendMessage(GetParent(hwnd), ControlVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL,
                    MAKELPARAM(0, HandleToWord(hwnd)));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls

using namespace kv::user::controls;

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  Bar* b = BarOf(hwnd, which);
  if (!b) return 0;
  int old = b->pos;
  // std::clamp needs an upper bound no lower than the lower one; the max sees to that when the
  // range was given reversed.
  b->pos = std::clamp(pos, b->min, std::max(b->min, b->max));
  if (redraw && b->pos != old) RedrawBar(hwnd, which);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  Bar* b = BarOf(hwnd, which);
  return b ? b->pos : 0;
}

void SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  Bar* b = BarOf(hwnd, which);
  if (!b) return;
  // The limits are kept as 16-bit values because positions travel in one word of lParam.
  b->min = (int16_t)minPos;
  b->max = (int16_t)maxPos;
  b->pos = std::clamp(b->pos, b->min, std::max(b->min, b->max));
  if (which != SB_CTL) {
    // A window's bar shows while its range is not empty.
    DWORD flag = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool shown = (GetWindowLong(hwnd, GWL_STYLE) & flag) != 0;
    bool want = b->max != b->min;
    if (shown != want) {
      ShowScrollBar(hwnd, which, want);
      // Showing or hiding the bar changes the window's frame, so the separate redraw below is left
      // out.
      return;
    }
  }
  if (redraw) RedrawBar(hwnd, which);
}

void GetScrollRange(HWND hwnd, int which, LPINT minPos, LPINT maxPos) {
  Bar* b = BarOf(hwnd, which);
  // Either pointer may be null; a missing bar reports 0 for both limits.
  if (minPos) *minPos = b ? b->min : 0;
  if (maxPos) *maxPos = b ? b->max : 0;
}

void ShowScrollBar(HWND hwnd, int which, BOOL show) {
  if (!IsWindow(hwnd)) return;
  if (which == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  DWORD flags = which == SB_HORZ   ? WS_HSCROLL
                : which == SB_VERT ? WS_VSCROLL
                : which == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                   : 0;
  if (!flags) return;
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  DWORD next = show ? (style | flags) : (style & ~flags);
  // Leaving early when the style already fits avoids a needless change of frame.
  if (next == style) return;
  SetWindowLong(hwnd, GWL_STYLE, (LONG)next);
  // SWP_FRAMECHANGED makes the window work out its client area again, which gives or takes the
  // space of the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL EnableScrollBar(HWND hwnd, int which, UINT arrows) {
  if (which == SB_BOTH) {
    // Both calls are made before the results are joined, since `||` would skip the second one
    // after a success.
    BOOL a = EnableScrollBar(hwnd, SB_HORZ, arrows);
    BOOL b = EnableScrollBar(hwnd, SB_VERT, arrows);
    return a || b;
  }
  Bar* b = BarOf(hwnd, which);
  if (!b) return FALSE;
  UINT bits = arrows & ESB_DISABLE_BOTH;
  // FALSE here means that nothing changed, and then nothing is redrawn.
  if (b->disabled == bits) return FALSE;
  b->disabled = bits;
  RedrawBar(hwnd, which);
  return TRUE;
}
