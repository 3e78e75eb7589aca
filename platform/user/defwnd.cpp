// DefWindowProc: the platform's default handling of messages, and the desktop window's procedure.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// Gives windows their default behaviour by turning low-level messages into higher ones. A close
// from the system menu, for instance, passes as WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow.
// The steps between are sent as messages, so a window's own procedure can step in at each. Such a
// message may destroy the window, so its Window pointer is looked up again where it is still
// needed. Menus and scroll bars are reached through optional hooks that are tested before use.
// Mouse points are read as signed 16-bit values, since they can be negative.
POINT PointFromLParam(LPARAM l) { return POINT{(int16_t)LOWORD(l), (int16_t)HIWORD(l)}; }

// A class may give a system colour number plus one instead of a brush; the one keeps colour 0
// apart from no brush. COLOR_WINDOW is 5, so a stored 6 becomes the brush of colour 5.
HBRUSH ClassBrush(const Window* w) {
  if (!w->cls) return nullptr;
  uintptr_t v = (uintptr_t)w->cls->hbrBackground;
  if (v == 0) return nullptr;
  if (v <= COLOR_ENDCOLORS + 1) return GetSysColorBrush((int)v - 1);
  return w->cls->hbrBackground;
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = Win(hwnd);
  if (!w) return FALSE;
  // Hit codes can be negative: HTERROR is -2 and would read as 65534 without the signed cast.
  int hit = (int16_t)LOWORD(lParam);
  UINT mouseMsg = HIWORD(lParam);
  // A child lets its parent decide first.
  if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
    // A parent that uses the default handling asks its own parent in turn, so the outermost one
    // below the desktop decides first. wParam still names the window under the mouse.
    if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    if (!(w = Win(hwnd))) return FALSE;
  }
  switch (hit) {
    case HTCLIENT: {
      // The class cursor of the window under the mouse (wParam): a parent asked first keeps a
      // child without one free to set its own.
      Window* under = Win((HWND)wParam);
      if (!under) under = w;
      if (under->cls && under->cls->hCursor) {
        SetCursor(under->cls->hCursor);
        return TRUE;
      }
      // With no class cursor the present shape is left alone.
      return FALSE;
    }
    case HTERROR:
      // Beeps for a button press only, not for mere movement over a window that cannot be used.
      if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
      SetCursor(StockCursor(IDC_ARROW));
      return FALSE;
    case HTLEFT:
    case HTRIGHT:
      SetCursor(StockCursor(IDC_SIZEWE));
      return TRUE;
    case HTTOP:
    case HTBOTTOM:
      SetCursor(StockCursor(IDC_SIZENS));
      return TRUE;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      SetCursor(StockCursor(IDC_SIZENWSE));
      return TRUE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      SetCursor(StockCursor(IDC_SIZENESW));
      return TRUE;
    default:
      SetCursor(StockCursor(IDC_ARROW));
      return FALSE;
  }
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const auto& ext = GetNonClientExtension();
  // The low four bits can carry extra detail and are masked off: 0xF012 becomes 0xF010, SC_MOVE.
  // RunMoveSize gets the unmasked value and can still read them.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      Send(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_MOVE:
    case SC_SIZE:
      RunMoveSize(hwnd, wParam, PointFromLParam(lParam));
      break;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
      if (ext.menuCommand) ext.menuCommand(hwnd, wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK DesktopWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r = ScreenRect();
      FillRect((HDC)wParam, &r, GetSysColorBrush(COLOR_BACKGROUND));
      return 1;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user

using namespace kv::user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      // A name may be a number instead of a pointer; reading that as text would access an invalid
      // address.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // With wParam set, lParam points to a structure whose first rectangle is the proposed
      // window; otherwise it points to one rectangle. Either is overwritten with the client area.
      RECT* r = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
      if (r) *r = CalcClientFromWindow(hwnd, w->style, w->exStyle, *r);
      return 0;
    }
    case WM_NCHITTEST:
      return NcHitTest(hwnd, PointFromLParam(lParam));
    case WM_NCPAINT:
      NcPaint(hwnd, w->ncActive);
      return 0;
    case WM_NCACTIVATE:
      // Kept in the window so that later frame repaints, from WM_NCPAINT or a new title, use the
      // same active state.
      w->ncActive = wParam != 0;
      if ((w->style & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME)) || (w->exStyle & WS_EX_DLGMODALFRAME))
        NcPaint(hwnd, w->ncActive);
      return TRUE;
    case WM_NCLBUTTONDOWN:
      return NcLButtonDown(hwnd, wParam, PointFromLParam(lParam));
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU && (w->style & WS_SYSMENU))
        Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTMENU || wParam == HTHSCROLL || wParam == HTVSCROLL)
        if (const auto& ext = GetNonClientExtension(); ext.ncMouseDown)
          ext.ncMouseDown(hwnd, WM_NCLBUTTONDBLCLK, (int)wParam, PointFromLParam(lParam));
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(hwnd, wParam, lParam);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      w->text = lParam ? (LPCSTR)lParam : "";
      // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be compared; a window with
      // just a border has no title to repaint.
      if ((w->style & WS_CAPTION) == WS_CAPTION) NcPaint(hwnd, w->ncActive);
      return TRUE;
    case WM_GETTEXT: {
      // A size of 0 must be refused here, as subtracting 1 below would wrap to a huge count. With
      // the text "Hello" and a size of 4, three letters and the terminator are copied and 3 is
      // returned.
      if (!wParam || !lParam) return 0;
      size_t n = std::min(w->text.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, w->text.data(), n);
      ((char*)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)w->text.size();
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(w);
      // The 0 tells the sender that the background was not erased.
      if (!brush || !wParam) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect((HDC)wParam, &r, brush);
      return 1;
    }
    case WM_SETCURSOR:
      return SetCursorDefault(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
        // Any answer but 0 from the parent is final.
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam)) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      // Only this window's own capture is released, not one held by another window.
      if (Wm().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = (WINDOWPOS*)lParam;
      if (!wp) return 0;
      RECT c = w->rcClient;
      if (!(wp->flags & kSwpNoClientMove)) Send(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
      // The WM_MOVE handler may have destroyed or resized the window, so both the pointer and the
      // client rectangle are read afresh.
      if (!(w = Win(hwnd))) return 0;
      // A change of state sends WM_SIZE even if the client size stayed the same. A client area of
      // {10, 30, 210, 130} reports 200 by 100.
      if (!(wp->flags & kSwpNoClientSize) || (wp->flags & kSwpStateChanged)) {
        c = w->rcClient;
        if (w->iconic)
          Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        else
          Send(hwnd, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      return 0;
    }
    case WM_CTLCOLOR: {
      HDC dc = (HDC)wParam;
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return (LRESULT)GetSysColorBrush(HIWORD(lParam) == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_WINDOW);
    }
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held, so F4 alone does not close. The command goes to the
      // top-level window, even if a child has the focus.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        HWND top = TopLevelOf(hwnd);
        if (top) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      // Releasing Alt opens the menu only if it was pressed alone; after Alt+F4 the release must
      // not do so.
      if ((wParam == VK_F10 || (wParam == VK_MENU && AltPressedAlone())) && GetNonClientExtension().menuCommand)
        Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      if (GetNonClientExtension().menuCommand && wParam != VK_ESCAPE)
        Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wParam);
      return 0;
    case WM_SETREDRAW:
      // Only the style bit changes and nothing is repainted, so a caller that turns drawing back
      // on must invalidate the window itself.
      if (wParam)
        w->style |= WS_VISIBLE;
      else
        w->style &= ~WS_VISIBLE;
      return 0;
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
      // The -1 tells a list box to go on with its own default action for the key.
      return -1;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}
