// The non-client area in the classic style: frame (border, dialog frame, sizing frame), caption
// with the system menu box and the minimise and maximise boxes, room for the menu bar and the
// scroll bars (drawn by their own code through the non-client extension), hit testing, painting,
// and the caption drag and frame sizing loops.
#include <algorithm>
#include <functional>

#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/style_painter.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// Lays out, hit-tests and paints the parts of a window around its client area, and runs the mouse
// loops that move and size it. Layout peels frame, caption, menu and scroll bars off the window
// rectangle in turn and leaves the client area, so that size calculation, hit testing and painting
// agree. A part the window lacks stays an empty rectangle. NcLButtonDown turns a hit code into a
// WM_SYSCOMMAND or an extension call, and RunMoveSize enters the move or size loop. Both loops go
// through TrackLoop, which may see the window destroyed on any turn.
struct NcLayout {
  RECT frameInner{};  // inside the frame
  RECT caption{};
  RECT sysBox{};
  RECT minBox{};
  RECT maxBox{};
  RECT menu{};
  RECT vscroll{};
  RECT hscroll{};
  RECT sizeBox{};
  RECT client{};
};

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a window with only a
// border has no caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The first match wins: sizing frame, dialog frame, then thin border.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
  return (style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
}

// Lays out the parts of a window rectangle (any coordinates).
NcLayout Layout(DWORD style, DWORD exStyle, int menuHeight, const RECT& window) {
  NcLayout l;
  // A 200 by 100 window at the origin with a sizing frame and a caption gets the inner rectangle
  // 4, 4, 196, 96, a caption from y = 4 to 23, a line at 23 and a client area from 24.
  int f = FrameWidth(style, exStyle);
  RECT in{window.left + f, window.top + f, window.right - f, window.bottom - f};
  l.frameInner = in;
  if (HasCaption(style)) {
    int ch = GetSystemMetrics(SM_CYCAPTION);
    l.caption = RECT{in.left, in.top, in.right, in.top + ch - 1};
    int bw = GetSystemMetrics(SM_CXSIZE);
    int right = l.caption.right;
    if (style & WS_MAXIMIZEBOX) {
      l.maxBox = RECT{right - bw, l.caption.top, right, l.caption.bottom};
      // Moving the edge lets the minimise box take the corner when there is no maximise box. With
      // a caption ending at 196, the maximise box spans 178 to 196 and the minimise box 160 to
      // 178.
      right -= bw;
    }
    if (style & WS_MINIMIZEBOX) {
      l.minBox = RECT{right - bw, l.caption.top, right, l.caption.bottom};
      right -= bw;
    }
    if (style & WS_SYSMENU) l.sysBox = RECT{l.caption.left, l.caption.top, l.caption.left + bw, l.caption.bottom};
    in.top += ch;
  }
  if (menuHeight > 0) {
    // One row less than the menu's height; NcPaint draws the separating line in the row left over.
    l.menu = RECT{in.left, in.top, in.right, in.top + menuHeight - 1};
    in.top += menuHeight;
  }
  if (style & WS_VSCROLL) {
    int sw = GetSystemMetrics(SM_CXVSCROLL);
    // With both bars present the vertical one stops above the horizontal one, leaving the corner
    // for the size box.
    int bottom = in.bottom - ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    l.vscroll = RECT{in.right - sw, in.top, in.right, bottom};
    in.right -= sw;
  }
  if (style & WS_HSCROLL) {
    int sh = GetSystemMetrics(SM_CYHSCROLL);
    l.hscroll = RECT{in.left, in.bottom - sh, in.right, in.bottom};
    // The vertical bar has already narrowed the inner rectangle, so the corner runs from its new
    // right edge to the bar's right edge.
    if (style & WS_VSCROLL) l.sizeBox = RECT{in.right, in.bottom - sh, l.vscroll.right, in.bottom};
    in.bottom -= sh;
  }
  // A window smaller than its parts gets an empty client area instead of a negative one.
  if (in.right < in.left) in.right = in.left;
  if (in.bottom < in.top) in.bottom = in.top;
  l.client = in;
  return l;
}

int MenuHeight(HWND hwnd, const Window* w, int width) {
  // A child window gets no menu bar, whatever its menu field holds.
  if (!w || (w->style & WS_CHILD) || !w->menu) return 0;
  const auto& ext = GetNonClientExtension();
  if (ext.menuBarHeight) {
    int h = ext.menuBarHeight(hwnd, w->menu, width);
    if (h > 0) return h;
  }
  return GetSystemMetrics(SM_CYMENU);
}

NcLayout WindowLayout(HWND hwnd) {
  // The rectangles are relative to the window's top left corner. The window must exist, since the
  // pointer is not tested here; callers test it first.
  Window* w = Win(hwnd);
  RECT r{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
  if (w->iconic) {
    NcLayout l;
    l.client = l.frameInner = r;
    return l;
  }
  return Layout(w->style, w->exStyle, MenuHeight(hwnd, w, r.right), r);
}

// Right and bottom are outside, so adjoining parts share no point and an empty rectangle contains
// none.
bool PtIn(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

// A modal mouse loop for tracking in the non-client area: the window holds the capture while
// `step` gets each mouse and key message (screen point in msg.pt) until it returns false or the
// left button is up. Other messages are dispatched; the modal hook runs every turn.
void TrackLoop(HWND hwnd, const std::function<bool(const MSG&)>& step) {
  SetCapture(hwnd);
  // Counts turns with no message, the button up and no input waiting. Any message resets it, and
  // the third such turn ends the loop even if no button-up message arrived.
  for (int idle = 0;;) {
    RunModalHooks(hwnd);
    // A hook or a dispatched message may have destroyed the window, so this is tested on every
    // turn.
    if (!IsWindow(hwnd)) return;
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      idle = 0;
      if (m.message == WM_QUIT) {
        // The quit message was taken from the queue, so it is posted again with its code for the
        // outer loop.
        PostQuitMessage((int)m.wParam);
        break;
      }
      bool mouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
      bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
      if (mouse || key) {
        // The step sees the button-up before the loop ends, so the release point still counts.
        if (!step(m)) break;
        if (m.message == WM_LBUTTONUP) break;
        continue;
      }
      DispatchMessage(&m);
      continue;
    }
    // Nothing queued: the loop ends once the button is up and no input is left to read.
    if (GetAsyncKeyState(VK_LBUTTON) >= 0 && !GetInputState() && ++idle > 2) break;
    Yield();
  }
  // Something else may have taken the capture during the loop; then it is left alone.
  if (GetCapture() == hwnd) ReleaseCapture();
}

RECT RectInParent(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? w->rcWindow : RECT{};
}

// Caption drag and frame sizing (SC_MOVE, SC_SIZE + edge), moving the window live.
void MoveSizeLoop(HWND hwnd, WPARAM cmd, POINT start) {
  Window* w = Win(hwnd);
  if (!w || w->zoomed) return;
  RECT orig = RectInParent(hwnd);
  // A move command may carry HTCAPTION in these bits, but the edge is not read when moving.
  int edge = (int)(cmd & 0x000F);  // 0 for SC_MOVE; 1..8 left right top topleft topright bottom bottomleft bottomright
  bool moving = (cmd & 0xFFF0) == SC_MOVE;
  bool cancelled = false;
  TrackLoop(hwnd, [&](const MSG& m) {
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      cancelled = true;
      return false;
    }
    // Enter keeps the rectangle reached so far, while Escape brings back the original one after
    // the loop.
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) return false;
    if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP) return true;
    // Measured from the start point and applied to the original rectangle, so clamping does not
    // add up: dragging past the minimum and back puts the edge under the pointer again.
    int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
    RECT r = orig;
    if (moving) {
      r = RectOffset(orig, dx, dy);
    } else {
      // A corner belongs to two sides: 8 sets both right and bottom.
      bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
      bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
      if (left) r.left += dx;
      if (right) r.right += dx;
      if (top) r.top += dy;
      if (bottom) r.bottom += dy;
      MINMAXINFO mmi;
      GetMinMaxInfo(hwnd, &mmi);
      // The upper limit is raised to at least the lower one, because std::clamp is undefined when
      // they are reversed.
      int cw =
          std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
      int chh =
          std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      // The clamped size is applied to the dragged side and the opposite side stays put. With
      // right at 200 and a minimum of 100, dragging left to 150 leaves it at 100.
      if (left)
        r.left = r.right - cw;
      else
        r.right = r.left + cw;
      if (top)
        r.top = r.bottom - chh;
      else
        r.bottom = r.top + chh;
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  });
  if (cancelled && IsWindow(hwnd))
    SetWindowPos(hwnd, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintCaptionButton(HWND hwnd, int hit, bool pressed);

// Holds a caption box down until the button is released; true when released over it.
bool TrackCaptionBox(HWND hwnd, int hit) {
  // Starts as true because tracking begins with a press on the box itself.
  bool over = true;
  PaintCaptionButton(hwnd, hit, true);
  TrackLoop(hwnd, [&](const MSG& m) {
    if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP) return true;
    bool now = NcHitTest(hwnd, m.pt) == hit;
    // Repaints only when the pointer enters or leaves the box, not on every move.
    if (now != over) {
      over = now;
      PaintCaptionButton(hwnd, hit, over);
    }
    return true;
  });
  if (IsWindow(hwnd)) PaintCaptionButton(hwnd, hit, false);
  return over;
}

void PaintCaptionButton(HWND hwnd, int hit, bool pressed) {
  Window* w = Win(hwnd);
  if (!w || !IsVisibleChain(hwnd)) return;
  NcLayout l = WindowLayout(hwnd);
  HDC dc = OpenWindowDC(hwnd, true);
  if (!dc) return;
  if (hit == HTMINBUTTON && !RectEmpty(l.minBox))
    style::CaptionButtonBox(dc, l.minBox, style::CaptionButton::Minimize, pressed);
  if (hit == HTMAXBUTTON && !RectEmpty(l.maxBox))
    style::CaptionButtonBox(dc, l.maxBox, w->zoomed ? style::CaptionButton::Restore : style::CaptionButton::Maximize,
                            pressed);
  CloseWindowDC(hwnd, dc);
}

}  // namespace

void NcCalcSize(DWORD style, DWORD exStyle, bool menu, int menuHeight, RECT* r) {
  // A menu without a known height is given the standard menu height.
  int mh = menu ? (menuHeight > 0 ? menuHeight : GetSystemMetrics(SM_CYMENU)) : 0;
  *r = Layout(style, exStyle, mh, *r).client;
}

RECT CalcClientFromWindow(HWND hwnd, DWORD style, DWORD exStyle, const RECT& window) {
  Window* w = Win(hwnd);
  // A minimised window has no frame parts, so its whole rectangle is client area.
  if (w && w->iconic) return window;
  return Layout(style, exStyle, MenuHeight(hwnd, w, window.right - window.left), window).client;
}

LRESULT NcHitTest(HWND hwnd, POINT pt) {
  Window* w = Win(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = WindowRectOnScreen(hwnd);
  if (!PtIn(wr, pt)) return HTNOWHERE;
  // All of a minimised window acts as caption.
  if (w->iconic) return HTCAPTION;
  // From screen to window coordinates, as the layout uses them.
  POINT p{pt.x - wr.left, pt.y - wr.top};
  NcLayout l = WindowLayout(hwnd);
  if (PtIn(l.client, p)) return HTCLIENT;
  if (!PtIn(l.frameInner, p)) {
    // Only a sizing frame answers with directions.
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // A corner reaches 20 + 4 = 24 pixels along each edge. On the top edge of a window 200 wide, x
    // = 0 to 23 is top left and 176 to 199 is top right.
    int corner = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    bool left = p.x < l.frameInner.left, right = p.x >= l.frameInner.right;
    bool top = p.y < l.frameInner.top, bottom = p.y >= l.frameInner.bottom;
    if (top || bottom) {
      if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x >= width - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (left || right) {
      if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (p.y >= height - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
  }
  if (PtIn(l.sysBox, p)) return HTSYSMENU;
  if (PtIn(l.minBox, p)) return HTMINBUTTON;
  if (PtIn(l.maxBox, p)) return HTMAXBUTTON;
  // The extra row makes the line under the caption count as caption; the menu below is treated the
  // same way. Without a caption the rectangle has no width and cannot match.
  if (PtIn(RECT{l.caption.left, l.caption.top, l.caption.right, l.caption.bottom + 1}, p)) return HTCAPTION;
  if (PtIn(RECT{l.menu.left, l.menu.top, l.menu.right, l.menu.bottom + 1}, p)) return HTMENU;
  if (PtIn(l.vscroll, p)) return HTVSCROLL;
  if (PtIn(l.hscroll, p)) return HTHSCROLL;
  if (PtIn(l.sizeBox, p)) return HTGROWBOX;
  return HTNOWHERE;
}

void NcPaint(HWND hwnd, bool active) {
  Window* w = Win(hwnd);
  if (!w || w->iconic || !IsVisibleChain(hwnd)) return;
  NcLayout l = WindowLayout(hwnd);
  HDC dc = OpenWindowDC(hwnd, true);
  if (!dc) return;
  // Keeps the painting below out of the client area.
  ExcludeClipRect(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);
  RECT whole{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
  style::WindowFrame(dc, whole, w->style, w->exStyle, active);
  if (HasCaption(w->style)) {
    RECT textArea = l.caption;
    if (!RectEmpty(l.sysBox)) textArea.left = l.sysBox.right;
    // The minimise box lies left of the maximise box, so it limits the title when both exist.
    if (!RectEmpty(l.minBox))
      textArea.right = l.minBox.left;
    else if (!RectEmpty(l.maxBox))
      textArea.right = l.maxBox.left;
    // The full strip is drawn without text first, then the title in the narrowed area, which keeps
    // it between the boxes.
    style::Caption(dc, l.caption, nullptr, active);
    style::Caption(dc, textArea, w->text.c_str(), active);
    style::HLine(dc, l.caption.left, l.caption.right, l.caption.bottom, COLOR_WINDOWFRAME);
    if (!RectEmpty(l.sysBox)) {
      style::SysMenuBox(dc, l.sysBox);
      style::VLine(dc, l.sysBox.right - 1, l.sysBox.top, l.sysBox.bottom, COLOR_WINDOWFRAME);
    }
    if (!RectEmpty(l.minBox)) style::CaptionButtonBox(dc, l.minBox, style::CaptionButton::Minimize, false);
    if (!RectEmpty(l.maxBox))
      style::CaptionButtonBox(dc, l.maxBox, w->zoomed ? style::CaptionButton::Restore : style::CaptionButton::Maximize,
                              false);
  }
  const auto& ext = GetNonClientExtension();
  if (!RectEmpty(l.menu)) {
    RECT m = l.menu;
    if (ext.paintMenuBar) {
      ext.paintMenuBar(hwnd, w->menu, dc, m);
    } else {
      FillRect(dc, &m, GetSysColorBrush(COLOR_MENU));
    }
    style::HLine(dc, m.left, m.right, m.bottom, COLOR_WINDOWFRAME);
  }
  // Shared by both scroll bars and the corner between them, for which SB_BOTH stands.
  auto bar = [&](int which, const RECT& r) {
    if (RectEmpty(r)) return;
    if (ext.paintScrollBar)
      ext.paintScrollBar(hwnd, which, dc, r);
    else
      FillRect(dc, &r, GetSysColorBrush(which == SB_BOTH ? COLOR_BTNFACE : COLOR_SCROLLBAR));
  };
  bar(SB_VERT, l.vscroll);
  bar(SB_HORZ, l.hscroll);
  bar(SB_BOTH, l.sizeBox);
  CloseWindowDC(hwnd, dc);
}

LRESULT NcLButtonDown(HWND hwnd, WPARAM hit, POINT pt) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  switch ((int)hit) {
    case HTCAPTION:
      // The window is activated before the command is sent, so it is already the active one when a
      // move begins.
      if (IsTopLevel(w) && Wm().active != hwnd) ActivateWindow(hwnd, WA_CLICKACTIVE);
      Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(pt.x, pt.y));
      break;
    case HTSYSMENU:
      if (const auto& ext = GetNonClientExtension(); ext.menuCommand)
        Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, MAKELPARAM(pt.x, pt.y));
      break;
    case HTMINBUTTON:
      // The command is sent only when the button is released over the box, so sliding off cancels
      // the click.
      if (TrackCaptionBox(hwnd, HTMINBUTTON)) Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(pt.x, pt.y));
      break;
    case HTMAXBUTTON:
      if (TrackCaptionBox(hwnd, HTMAXBUTTON))
        Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, MAKELPARAM(pt.x, pt.y));
      break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // The hit codes run in the same order as the edge numbers in MoveSizeLoop: HTLEFT gives 1
      // and HTBOTTOMRIGHT gives 8.
      Send(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), MAKELPARAM(pt.x, pt.y));
      break;
    case HTMENU:
    case HTHSCROLL:
    case HTVSCROLL:
      if (const auto& ext = GetNonClientExtension(); ext.ncMouseDown)
        ext.ncMouseDown(hwnd, WM_NCLBUTTONDOWN, (int)hit, pt);
      break;
    default:
      break;
  }
  return 0;
}

void RunMoveSize(HWND hwnd, WPARAM cmd, POINT start) { MoveSizeLoop(hwnd, cmd, start); }

}  // namespace kv::user
