// CWnd's thin wrappers of the window manager's calls, and AfxRegisterWndClass.
#include <cstdio>
#include <vector>

#include "platform/mfc/dc.h"
#include "platform/mfc/gdiobj.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"

// Carries CWnd's calls to the window manager on m_hWnd, turning object pointers into handles on
// the way in and handles into objects through FromHandle on the way out. Such an object may be a
// temporary one, so code that needs a window for longer should keep its handle. More than
// forwarding happens in a few places: sending to descendants, centring, the search for an owner or
// top-level window, and the registration of window classes under names built from their
// attributes.
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

// -- messages ---------------------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

namespace {

// Goes depth first, each window before its own children: with children A and B, and A1 inside A,
// the order is A, A1, B. The window hWnd itself does not get the message.
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // The children as they are now: a handler may create or destroy windows.
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  for (HWND h : children) {
    // A handler called for an earlier sibling may have destroyed this one since the list was made.
    if (!::IsWindow(h)) continue;
    if (bOnlyPerm) {
      // The object's window procedure is called directly, without ::SendMessage. A window without
      // a permanent object is passed over, but its children are still visited below.
      if (CWnd* p = CWnd::FromHandlePermanent(h)) AfxCallWndProc(p, h, message, wParam, lParam);
    } else {
      ::SendMessage(h, message, wParam, lParam);
    }
    // Checked again because the message just delivered may have destroyed the window.
    if (bDeep && ::IsWindow(h)) SendToDescendants(h, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

}  // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// -- text and font ----------------------------------------------------------------------------------------

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLength(m_hWnd);
  // One more than the length, for the terminating zero. With an empty text, n is 0 and the buffer
  // still has its one byte.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
  // The count actually copied sets the string's length, as the length announced beforehand may be
  // larger than the text.
  rString = CString(buf.data(), got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // A null font makes the control go back to the system font. The control uses the handle without
  // copying the font, so the CFont must outlive that use.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// -- menus ----------------------------------------------------------------------------------------------

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// Null takes the menu off the window. The menu that was there before is not destroyed and still
// needs an owner.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

// -- size and position ------------------------------------------------------------------------------------

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
  // Right and bottom lie just outside the rectangle: (10, 20, 110, 70) gives a window at 10, 20 of
  // 100 by 50.
  MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  // A null pWndInsertAfter equals HWND_TOP, so the window moves to the top of its siblings unless
  // nFlags holds SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// Treats the rectangle as two adjacent points, left/top and right/bottom, which relies on the
// field order of RECT.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}
// A null pwndTo stands for the screen, so the points come out in screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
  ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
  ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Centres over pAlternateOwner if given, else over the parent of a child window or the owner of
// any other, then shifts the result to fit the area. The owner is the window manager's GW_OWNER,
// not the one kept by SetOwner.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  HWND hWndCenter = pAlternateOwner ? pAlternateOwner->m_hWnd
                                    : ((style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  // Not over a window that cannot be seen.
  if (hWndCenter && (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter))) hWndCenter = nullptr;

  CRect rcDlg;
  GetWindowRect(&rcDlg);
  CRect rcArea;
  CRect rcCenter;
  // A child is positioned in its parent's client coordinates, so all three rectangles are brought
  // into that system; other windows stay in screen coordinates.
  if (style & WS_CHILD) {
    HWND hWndParent = ::GetParent(m_hWnd);
    ::GetClientRect(hWndParent, &rcArea);
    if (hWndCenter) {
      ::GetWindowRect(hWndCenter, &rcCenter);
      ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
    } else {
      // Without a visible window to centre on, the middle of the whole area serves instead.
      rcCenter = rcArea;
    }
    ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcDlg), 2);
  } else {
    // The area for a window that is not a child is the whole primary screen.
    rcArea.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (hWndCenter)
      ::GetWindowRect(hWndCenter, &rcCenter);
    else
      rcCenter = rcArea;
  }
  // Middle of the target less half the width: a target from 100 to 500 has its middle at 300, so a
  // window 200 wide starts at 200.
  int x = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
  // Kept inside the area.
  if (x + rcDlg.Width() > rcArea.right) x = rcArea.right - rcDlg.Width();
  // The left edge is tested after the right, so it wins when the window is too wide: 1000 in an
  // area from 0 to 800 gives -200 above and 0 here. The top edge wins in the same way.
  if (x < rcArea.left) x = rcArea.left;
  if (y + rcDlg.Height() > rcArea.bottom) y = rcArea.bottom - rcDlg.Height();
  if (y < rcArea.top) y = rcArea.top;
  // The flags make the null window and the -1 sizes ignored; only the position changes, and the
  // window is not activated.
  SetWindowPos(nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// -- painting ------------------------------------------------------------------------------------------------

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
// A context from here or from GetWindowDC goes back through ReleaseDC, one from BeginPaint through
// EndPaint.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// Turning redraw on again does not repaint what changed meanwhile; the caller has to invalidate
// the window.
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase) {
  // The 0 for a null region equals ERROR, the value the call itself gives on failure.
  return pRgn ? ::GetUpdateRgn(m_hWnd, static_cast<HRGN>(pRgn->m_hObject), bErase) : 0;
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
// A null region means the whole client area, here as well as in ValidateRgn.
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr); }
// The result tells whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, flags);
}
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
  ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

// -- state ------------------------------------------------------------------------------------------------------

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result is nonzero if the window was disabled before the call, which helps a caller to
// restore the earlier state.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
// Returns the window that was active before, not this one; SetCapture and SetFocus likewise return
// the previous holder.
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

// -- relations ---------------------------------------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}
// m_hWndOwner is CWnd's own record, separate from the window manager's owner. SetOwner(nullptr)
// clears it and so brings back the fallback to the parent.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetTopLevelParent() const {
  // Starts at this window, so one without WS_CHILD is its own answer. The style is tested before
  // each step because ::GetParent gives a popup's owner: a button in a dialog leads to the dialog
  // and not on to the frame that owns it.
  HWND h = m_hWnd;
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}
// True for descendants at any depth, but not for the window itself.
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
// The point is in screen coordinates, whereas ChildWindowFromPoint takes client coordinates.
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
  // A null class name or title matches any, so either can be used alone.
  return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent) {
  HWND h = pParent ? pParent->m_hWnd : nullptr;
  // An object whose window does not exist is treated like no parent at all.
  if (!h) {
    // A dialog that is up owns what opens now; else the main window.
    h = ::GetActiveWindow();
    if (!h) {
      CWnd* main = AfxGetMainWnd();
      // With neither an active window nor a main window h stays null, and the search ends without
      // an owner.
      h = main ? main->m_hWnd : nullptr;
    }
  }
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  // The climb above leaves a window that is not a child, as a popup's owner has to be: given a
  // button, it yields the dialog around it.
  return FromHandle(h);
}

// -- timers -------------------------------------------------------------------------------------------------------

UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  // Without a callback the window gets WM_TIMER, which OnTimer handles. Reusing an id on the same
  // window replaces that timer.
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(int nIDEvent) { return ::KillTimer(m_hWnd, static_cast<UINT>(nIDEvent)); }

// -- window classes -------------------------------------------------------------------------------------------------

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  HINSTANCE hInstance = AfxGetInstanceHandle();
  char name[96];
  // Equal arguments give an equal name and so share one class: with handle words 1, 10, 6 and 0
  // (hex) for instance, cursor, brush and icon, and style 3, it is "Afx:1:3:10:6:0". Five numbers
  // of up to eight digits need 48 characters, well within the buffer.
  std::snprintf(name, sizeof name, "Afx:%x:%x:%x:%x:%x", static_cast<unsigned>(HandleToWord(hInstance)), nClassStyle,
                static_cast<unsigned>(HandleToWord(hCursor)), static_cast<unsigned>(HandleToWord(hbrBackground)),
                static_cast<unsigned>(HandleToWord(hIcon)));
  // The local buffer ends with this call, so the class and the caller are given the pointer from
  // KeepClassName instead.
  LPCSTR kept = kv::mfc::KeepClassName(name);
  WNDCLASS wc{};
  // A class registered by an earlier call is reused; registering the same name again would fail
  // and end in the exception below.
  if (::GetClassInfo(hInstance, kept, &wc)) return kept;
  // Cleared again, since the failed query may have written to it.
  wc = WNDCLASS{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = &::DefWindowProc;  // windows made through CWnd::Create run through AfxWndProc
  wc.hInstance = hInstance;
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = kept;
  // Failure is reported by exception, so callers need no check for a null name.
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
  return kept;
}
